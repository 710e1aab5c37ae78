/*
 * Chooses between Chinese and English from a command-line word or a locale name. An explicit
 * choice wins, and the locale is asked for only without one.
 */
#include "text/language.h"

#include <cctype>

#include "platform/ui_locale.h"

namespace drevlin {

namespace {

// The prefix must be in lower case, because only the text is lowered.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The cast matters: tolower is undefined for negative char values other than EOF.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

Language LanguageOfLocale(std::string_view locale) {
  // "C.UTF-8" is the C locale too.
  const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return Language::kChinese;
  // The size test comes before name[2] is read. "zh_TW" matches, while a longer language code such
  // as "zho" does not.
  if (StartsWithNoCase(name, "zh") && (name.size() == 2 || name[2] == '_' || name[2] == '-')) {
    return Language::kChinese;
  }
  return Language::kEnglish;
}

std::optional<Language> LanguageOfOption(std::string_view word) {
  // Without the exact length, the prefix test would also accept "english".
  if (word.size() != 2) return std::nullopt;
  if (StartsWithNoCase(word, "zh")) return Language::kChinese;
  if (StartsWithNoCase(word, "en")) return Language::kEnglish;
  return std::nullopt;
}

Language WindowLanguage(std::optional<Language> asked) {
  return asked ? *asked : LanguageOfLocale(UiLocaleName());
}

}  // namespace drevlin
