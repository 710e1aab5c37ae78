#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "archive/byte_source.h"

namespace drevlin {

// Little-endian fields at any offset of a byte source, through a small
// window, so a directory of many entries costs few reads. A byte past the
// end (or one a failed read did not bring) reads as zero, so no offset a
// hostile archive names can lead a read astray; a failed read is kept.
class CheckedSource {
 public:
  explicit CheckedSource(ByteSource& source) : source_(source), size_(source.Size()) {}

  std::uint64_t Size() const { return size_; }
  std::uint8_t Read8(std::uint64_t offset);
  std::uint16_t Read16(std::uint64_t offset) {
    return static_cast<std::uint16_t>(Read8(offset) | Read8(offset + 1) << 8);
  }
  std::uint32_t Read32(std::uint64_t offset) {
    return static_cast<std::uint32_t>(Read16(offset)) | static_cast<std::uint32_t>(Read16(offset + 2)) << 16;
  }
  std::uint64_t Read64(std::uint64_t offset) {
    return static_cast<std::uint64_t>(Read32(offset)) | static_cast<std::uint64_t>(Read32(offset + 4)) << 32;
  }
  // The first read that failed, or no error.
  const std::optional<Error>& ReadError() const { return error_; }

 private:
  static constexpr std::size_t kWindow = 4096;

  ByteSource& source_;
  std::uint64_t size_;
  std::array<std::uint8_t, kWindow> window_{};
  std::uint64_t windowStart_ = 0;
  std::size_t windowUsed_ = 0;
  std::optional<Error> error_;
};

}  // namespace drevlin
