#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace drevlin {

// The languages every text a person reads is kept in. Chinese is the
// windows' own language; English the terminal's and the other windows'.
enum class Language : std::uint8_t { kChinese, kEnglish };

// The language for a locale name ("zh_CN.UTF-8", "en_GB", "C", a Windows
// "zh-CN"): Chinese for a Chinese locale, and for no locale, C or POSIX,
// since Chinese is the product's own language; English for any other.
Language LanguageOfLocale(std::string_view locale);

// The language `--lang` names: "zh" or "en" (any letter case); nothing for
// any other word.
std::optional<Language> LanguageOfOption(std::string_view word);

// The language a window shows: the one `--lang` asked for, else the
// language of the user's locale (platform/ui_locale.h).
Language WindowLanguage(std::optional<Language> asked);


}  // namespace drevlin
