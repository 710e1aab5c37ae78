#include "archive/cpio_headers.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace drevlin {

namespace {

constexpr std::size_t kHeaderSize = 110;
constexpr std::size_t kNameSizeAt = 94;
constexpr std::uint64_t kLongestName = 4096;
constexpr std::size_t kChunk = 64 * 1024;

// The 8 hexadecimal digits at the start of `digits`, or nothing if one is
// not a digit.
std::optional<std::uint64_t> Hex8(std::span<const std::uint8_t> digits) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::uint8_t c = digits[i];
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value << 4 | digit;
  }
  return value;
}

}  // namespace

Status CheckCpioHeaders(ByteSource& source) {
  // Chunks overlap by a header less one byte, so each header lies whole in
  // the chunk where its mark starts.
  std::vector<std::uint8_t> chunk(kChunk + kHeaderSize - 1);
  for (std::uint64_t at = 0; at < source.Size(); at += kChunk) {
    const auto read = source.ReadAt(at, chunk);
    if (!read) return read.error().During(Operation::kRead, {});
    const std::size_t got = *read;
    const std::span<const std::uint8_t> bytes(chunk.data(), got);
    // Marks in the overlap are the next chunk's, if there is one.
    const std::size_t marks = got == chunk.size() ? kChunk : got;
    for (std::size_t i = 0; i < marks && i + kHeaderSize <= got; ++i) {
      if (bytes[i] != '0' || std::memcmp(bytes.data() + i, "07070", 5) != 0) continue;
      if (bytes[i + 5] != '1' && bytes[i + 5] != '2') continue;
      const std::optional<std::uint64_t> nameSize = Hex8(bytes.subspan(i + kNameSizeAt, 8));
      if (nameSize && *nameSize > kLongestName) return Error::Of(ErrorKind::kArchiveDamaged, Operation::kRead);
    }
    if (got < chunk.size()) break;
  }
  return {};
}

}  // namespace drevlin
