#include "cli/terminal_text.h"

#include <cstdint>

#include "platform/utf8.h"

namespace drevlin::cli {

namespace {

// The length of the character at the start of `text` in bytes (1 for a
// byte that starts no valid sequence).
std::size_t CharLength(std::string_view text) {
  const std::size_t length = Utf8SequenceLength(text);
  return length == 0 ? 1 : length;
}

// Columns of the character at the start of `text`: two for the East Asian
// wide and full-width ranges, one for everything else.
std::size_t CharColumns(std::string_view text, std::size_t length) {
  if (length < 3) return 1;
  std::uint32_t cp = 0;
  if (DecodeUtf8(text, cp) == 0) return 1;  // a stray byte, shown as an escape elsewhere
  const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                    (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                    (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                    (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
                    (cp >= 0x20000 && cp <= 0x3FFFD);
  return wide ? 2 : 1;
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharLength(text.substr(i));
    width += CharColumns(text.substr(i), length);
    i += length;
  }
  return width;
}

std::string FitToWidth(std::string_view text, std::size_t width) {
  if (DisplayWidth(text) <= width) return std::string(text);
  if (width == 0) return {};
  std::string out;
  std::size_t used = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharLength(text.substr(i));
    const std::size_t columns = CharColumns(text.substr(i), length);
    if (used + columns > width - 1) break;  // one column for the ellipsis
    out.append(text.substr(i, length));
    used += columns;
    i += length;
  }
  return out + "…";
}

}  // namespace drevlin::cli
