/*
 * Decodes, checks and appends UTF-8 one sequence at a time. Decode() does the checking for both
 * public decoders, which differ only in whether surrogates pass. A result of 0 means an invalid
 * sequence; otherwise it is the number of bytes to step over, which is how IsValidUtf8() walks a
 * text.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace drevlin {

namespace {

// `text` must not be empty, as its first byte is read before any size check. When 0 is returned,
// `value` may hold a partial result.
std::size_t Decode(std::string_view text, std::uint32_t& value, bool surrogates) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length;
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  // 0xC0 and 0xC1 could begin only overlong forms of values below 0x80, so they fall through to
  // the 0 below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, and F4 90 80 80 to 0x110000.
  if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
      (!surrogates && value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

std::size_t DecodeUtf8(std::string_view text, std::uint32_t& value) { return Decode(text, value, false); }

std::size_t DecodeUtf8KeepingSurrogates(std::string_view text, std::uint32_t& value) {
  return Decode(text, value, true);
}

// For example, 0xE9 takes the two-byte branch and becomes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t Utf8SequenceLength(std::string_view text) {
  std::uint32_t value = 0;
  return DecodeUtf8(text, value);
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace drevlin
