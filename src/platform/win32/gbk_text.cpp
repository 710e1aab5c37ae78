#include "platform/gbk_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/utf8.h"

namespace drevlin {

namespace {

struct FourByteRun {
  std::uint32_t first;  // code point
  std::uint32_t index;  // its four-byte form's index, counted from 81 30 81 30
};

// A code point neither encoding has: the text is kept rather than lost.
constexpr std::uint16_t kKeptAsUtf8 = 0xFFFF;
// A code point glibc's converter writes as nothing (the tag characters).
constexpr std::uint16_t kDropped = 0xFFFE;

struct SupplementaryForm {
  std::uint32_t codePoint;
  std::uint32_t form;  // a two- or four-byte form, or kKeptAsUtf8
};

// kShortForms, kFourByteRuns and kSupplementaryForms, generated from the build host's iconv.
#include "platform/win32/gbk_table.inc"

// 90 30 81 30, the four-byte form of U+10000; the planes above follow in order.
constexpr std::uint32_t kSupplementaryBase = 189000;

std::uint32_t DecodeValid(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(character[i]); };
  switch (character.size()) {
    case 2:
      return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    case 3:
      return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    default:
      return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
  }
}

void AppendFourByte(std::string& out, std::uint32_t index) {
  char bytes[4];
  bytes[3] = static_cast<char>(0x30 + index % 10);
  index /= 10;
  bytes[2] = static_cast<char>(0x81 + index % 126);
  index /= 126;
  bytes[1] = static_cast<char>(0x30 + index % 10);
  index /= 10;
  bytes[0] = static_cast<char>(0x81 + index);
  out.append(bytes, 4);
}

}  // namespace

// The system is not asked: Windows has GB18030 only as code page 54936,
// which Wine lacks, and its code page 936 differs from glibc's GBK in
// places. The table makes the log the same bytes on both systems.
std::string EncodeGbk(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::string_view rest = utf8.substr(i);
    const std::size_t length = Utf8SequenceLength(rest);
    if (length <= 1) {
      // ASCII is the same in both, and a stray byte is kept as it is.
      out += rest.front();
      ++i;
      continue;
    }
    const std::uint32_t cp = DecodeValid(rest.substr(0, length));
    i += length;
    std::uint16_t form = 0;
    if (cp >= 0x10000) {
      const auto special = std::lower_bound(
          std::begin(kSupplementaryForms), std::end(kSupplementaryForms), cp,
          [](const SupplementaryForm& f, std::uint32_t c) { return f.codePoint < c; });
      if (special == std::end(kSupplementaryForms) || special->codePoint != cp) {
        AppendFourByte(out, kSupplementaryBase + (cp - 0x10000));
        continue;
      }
      if (special->form > 0xFFFF) {
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(special->form >> shift);
        continue;
      }
      form = static_cast<std::uint16_t>(special->form);
    } else {
      form = kShortForms[cp - 0x80];
    }
    if (form == kDropped) continue;
    if (form == kKeptAsUtf8) {
      out += rest.substr(0, length);
      continue;
    }
    if (form != 0) {
      if (form > 0xFF) out += static_cast<char>(form >> 8);
      out += static_cast<char>(form & 0xFF);
      continue;
    }
    const auto run = std::prev(std::upper_bound(std::begin(kFourByteRuns), std::end(kFourByteRuns), cp,
                                                [](std::uint32_t c, const FourByteRun& r) { return c < r.first; }));
    AppendFourByte(out, run->index + (cp - run->first));
  }
  return out;
}

}  // namespace drevlin
