#include "platform/display_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/path_separator.h"
#include "platform/utf8.h"

namespace drevlin {

namespace {

// Where '\' separates folders, names hold none of their own, and escaping
// each would make every path unreadable.
constexpr bool kBackslashSeparates = kPathSeparator == '\\';

bool IsBidiControl(std::uint32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

// A character written as \uXXXX.
bool ShownAsCodePoint(std::uint32_t cp) { return (cp >= 0x80 && cp < 0xA0) || IsBidiControl(cp); }

// A character written as \xXX (C0 and DEL).
bool ShownAsByte(std::uint32_t cp) { return cp < 0x20 || cp == 0x7F; }

// The character at the start of `text`: its length (0 for a byte that is
// no UTF-8) and code point.
std::size_t NextCharacter(std::string_view text, std::uint32_t& cp) {
  const std::size_t length = DecodeUtf8(text, cp);
  if (length != 0 || !kBackslashSeparates) return length;
  // A Windows name's unpaired surrogate is a character of that name.
  return DecodeUtf8KeepingSurrogates(text, cp);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool StartsWithHex(std::string_view text, std::size_t digits) {
  if (text.size() < digits) return false;
  for (std::size_t i = 0; i < digits; ++i) {
    if (!IsHexDigit(text[i])) return false;
  }
  return true;
}

// Whether a backslash followed by `next` must be doubled to be read as itself.
bool BackslashNeedsEscape(std::string_view next) {
  if (!kBackslashSeparates) return true;
  if (next.empty()) return false;
  if (next[0] == '\\') return true;
  if (next[0] == 'x' && StartsWithHex(next.substr(1), 2)) return true;
  if (next[0] == 'u' && StartsWithHex(next.substr(1), 4)) return true;
  std::uint32_t cp = 0;
  if (NextCharacter(next, cp) == 0) return true;
  return ShownAsByte(cp) || ShownAsCodePoint(cp);
}

void AppendEscape(std::string& out, const char* format, std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  out += text;
}

}  // namespace

std::string DisplayText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    const std::size_t length = NextCharacter(text.substr(i), cp);
    if (length == 0) {
      AppendEscape(out, "\\x%02X", static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if (ShownAsByte(cp)) {
      AppendEscape(out, "\\x%02X", cp);
    } else if (ShownAsCodePoint(cp) || (cp >= 0xD800 && cp <= 0xDFFF)) {
      AppendEscape(out, "\\u%04X", cp);
    } else if (cp == '\\' && BackslashNeedsEscape(text.substr(i + 1))) {
      out += "\\\\";
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace drevlin
