#include "text/language.h"

#include <gtest/gtest.h>

namespace drevlin {
namespace {

TEST(LanguageTest, LocaleNamesGiveTheirLanguage) {
  struct Case {
    const char* locale;
    Language language;
  };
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

}  // namespace
}  // namespace drevlin
