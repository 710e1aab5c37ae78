/*
 * Converts between UTF-8 and UTF-16 one code point at a time, letting unpaired surrogates through
 * both ways.
 */
#include "platform/win32/wide_text.h"

#include <cstdint>

#include "platform/utf8.h"

namespace drevlin::win32 {

std::wstring ToWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Surrogates are accepted: they are how an unpaired one travels.
    std::uint32_t cp = 0;
    const std::size_t length = DecodeUtf8KeepingSurrogates(utf8.substr(i), cp);
    if (length == 0) {
      out += L'\xFFFD';
      // Moves on by one byte only, so a valid sequence right after a bad byte is still decoded.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
      // 0xDE00.
      cp -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (cp >> 10));
      out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
    i += length;
  }
  return out;
}

std::string FromWide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::uint32_t cp = static_cast<std::uint16_t>(wide[i]);
    // A high surrogate at the end, or with no low one after it, keeps its own value and is encoded
    // alone.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace drevlin::win32
