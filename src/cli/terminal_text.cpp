#include "cli/terminal_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/utf8.h"

namespace drevlin::cli {

namespace {

void AppendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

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

void AppendBracketed(std::string& out, const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

// The bracketed form: each character that is no printable text, and '<',
// as "<U+XXXX>"; each byte that starts nothing valid as "<0xXX>".
std::string EscapeBracketed(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    std::size_t length = DecodeUtf8(text.substr(i), cp);
    if (length == 0) {
      length = DecodeUtf8KeepingSurrogates(text.substr(i), cp);  // a Windows name's lone surrogate
      if (length == 0) {
        AppendBracketed(out, "<0x%02X>", static_cast<unsigned char>(text[i]));
        ++i;
        continue;
      }
      AppendBracketed(out, "<U+%04X>", cp);
    } else if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == '<') {
      AppendBracketed(out, "<U+%04X>", cp);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace

std::string EscapeForTerminal(std::string_view text, EscapeStyle style) {
  if (style == EscapeStyle::kBracketed) return EscapeBracketed(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text.substr(i));
    const auto byte = static_cast<unsigned char>(text[i]);
    if (length == 0) {
      AppendOctal(out, byte);  // not UTF-8: the byte itself, exactly
      ++i;
      continue;
    }
    if (length == 1) {
      switch (byte) {
        case '\\': out += "\\\\"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\v': out += "\\v"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
          if (byte < 0x20 || byte == 0x7F) {
            AppendOctal(out, byte);
          } else {
            out += static_cast<char>(byte);
          }
      }
    } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      // U+0080-U+009F: the C1 controls, which some terminals obey.
      AppendOctal(out, byte);
      AppendOctal(out, static_cast<unsigned char>(text[i + 1]));
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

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
