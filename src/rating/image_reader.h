#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "rating/file_blocks.h"

namespace drevlin {

// Little-endian reads at 64-bit offsets into the bytes of one file. The
// buffer is the whole world: a byte past its end reads as zero, so no
// header field, section header or resource read can leave it, however large
// the offsets a hostile file names. When the buffer is filled on demand,
// every read first makes its bytes present, so the rules see the same bytes
// either way.
class ImageReader {
 public:
  explicit ImageReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // `bytes` is the buffer `blocks` fills; `blocks` must outlive the reader.
  ImageReader(std::span<const std::uint8_t> bytes, FileBlocks& blocks) : bytes_(bytes), blocks_(&blocks) {}

  std::uint8_t Read8(std::uint64_t offset) const {
    if (offset >= bytes_.size()) return 0;
    if (blocks_ != nullptr) blocks_->Need(offset, 1);
    return bytes_[static_cast<std::size_t>(offset)];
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

  // The bytes [offset, offset + length), present; empty unless the range
  // lies wholly inside the buffer.
  std::span<const std::uint8_t> Range(std::uint64_t offset, std::uint64_t length) const {
    if (!Contains(offset, length, bytes_.size()) || length == 0) return {};
    if (blocks_ != nullptr) blocks_->Need(offset, length);
    return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  }

 private:
  std::span<const std::uint8_t> bytes_;
  FileBlocks* blocks_ = nullptr;
};

}  // namespace drevlin
