/*
 * Checks how a language is chosen from a locale name, an option word or the environment, and how
 * numbered placeholders are filled. The environment test sets real process variables, so each row
 * has to define all four of them, and they are cleared at the end.
 */
#include "text/language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "text/fill.h"

namespace drevlin {
namespace {

TEST(LanguageTest, LocaleNamesGiveTheirLanguage) {
  struct Case {
    const char* locale;
    Language language;
  };
  // Locales that name no language (empty, C, POSIX) count as Chinese, and other languages as
  // English. "zu_ZA" and "zha" show that sharing a first letter, or even starting with "zh", is
  // not enough.
  const Case cases[] = {
      {"", Language::kChinese},          {"C", Language::kChinese},
      {"C.UTF-8", Language::kChinese},   {"POSIX", Language::kChinese},
      {"zh_CN.UTF-8", Language::kChinese}, {"zh_TW", Language::kChinese},
      {"zh-CN", Language::kChinese},     {"zh", Language::kChinese},
      {"en_US.UTF-8", Language::kEnglish}, {"de_DE@euro", Language::kEnglish},
      {"en-GB", Language::kEnglish},     {"zu_ZA", Language::kEnglish},
      {"zha", Language::kEnglish},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
}

TEST(LanguageTest, OptionWordsAreZhOrEn) {
  EXPECT_EQ(LanguageOfOption("zh"), Language::kChinese);
  EXPECT_EQ(LanguageOfOption("EN"), Language::kEnglish);
  EXPECT_EQ(LanguageOfOption("english"), std::nullopt);
  EXPECT_EQ(LanguageOfOption(""), std::nullopt);
}

#ifndef _WIN32
// The window follows the first of LANGUAGE (its first entry), LC_ALL,
// LC_MESSAGES and LANG that says anything; --lang wins over them all.
TEST(LanguageTest, TheWindowFollowsTheFirstLocaleVariableSet) {
  // The order matches the positions in each row's values.
  const char* const names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  struct Case {
    const char* values[4];  // nullptr: unset
    Language language;
  };
  const Case cases[] = {
      {{nullptr, nullptr, nullptr, nullptr}, Language::kChinese},
      {{nullptr, nullptr, nullptr, "en_US.UTF-8"}, Language::kEnglish},
      {{"en_GB:zh_CN", "zh_CN.UTF-8", nullptr, nullptr}, Language::kEnglish},
      {{"", "zh_CN.UTF-8", nullptr, "en_US.UTF-8"}, Language::kChinese},
      {{":en", nullptr, nullptr, "de_DE"}, Language::kEnglish},  // an empty first entry says nothing
      {{nullptr, "", "C", "en_US.UTF-8"}, Language::kChinese},
      {{nullptr, nullptr, "zh_TW", "en_US"}, Language::kChinese},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      // Unsetting matters as much as setting, since a value from the row before would otherwise
      // leak in. Empty differs from unset here, yet is passed over too: with LC_ALL empty and
      // LC_MESSAGES "C", the "C" decides and LANG is not reached.
      if (c.values[i]) ::setenv(names[i], c.values[i], 1); else ::unsetenv(names[i]);
    }
    EXPECT_EQ(WindowLanguage(std::nullopt), c.language) << (c.values[0] ? c.values[0] : "-");
    EXPECT_EQ(WindowLanguage(Language::kChinese), Language::kChinese);
  }
  // Keeps the last row's locale from reaching later tests in this process.
  for (const char* name : names) ::unsetenv(name);
}
#endif

TEST(FillTest, PlaceholdersTakeTheirValuesInAnyOrder) {
  // Numbers start at 1, so {2} takes "b".
  EXPECT_EQ(Fill("{2} of {1}", {"a", "b"}), "b of a");
  EXPECT_EQ(Fill("{1}{1}", {"x"}), "xx");
  // A value is never read as a placeholder; one without a value stays.
  EXPECT_EQ(Fill("{1} {3}", {"{2}", "y"}), "{2} {3}");
  EXPECT_EQ(Fill("{", {}), "{");
}

}  // namespace
}  // namespace drevlin
