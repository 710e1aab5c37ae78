#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace drevlin {

// Little-endian reads at 64-bit offsets into the bytes of one file. The
// buffer is the whole world: a byte past its end reads as zero, so no
// header field, section header or resource read can leave it, however large
// the offsets a hostile file names.
class ImageReader {
 public:
  explicit ImageReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t Read8(std::uint64_t offset) const {
    return offset < bytes_.size() ? bytes_[static_cast<std::size_t>(offset)] : 0;
  }
  // Byte by byte, so a field that straddles the end keeps its bytes inside.
  // Offsets near 2^64 are never formed: callers add at most a few 32-bit
  // values to an offset that is itself below 2^35.
  std::uint16_t Read16(std::uint64_t offset) const {
    return static_cast<std::uint16_t>(Read8(offset) | Read8(offset + 1) << 8);
  }
  std::uint32_t Read32(std::uint64_t offset) const {
    return static_cast<std::uint32_t>(Read16(offset)) | static_cast<std::uint32_t>(Read16(offset + 2)) << 16;
  }

  // Whether [offset, offset + length) lies wholly inside the first `limit`
  // bytes (and the buffer), without wrapping.
  bool Contains(std::uint64_t offset, std::uint64_t length, std::uint64_t limit) const {
    const std::uint64_t end = limit < bytes_.size() ? limit : bytes_.size();
    return offset <= end && length <= end - offset;
  }

  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace drevlin
