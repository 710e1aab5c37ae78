#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace drevlin {

// The scan's one 2 MiB block that holds the file being rated. Bytes past the
// file's end are zero, which the rules rely on. It is written whole (Fill) or
// in aligned blocks of kBlockSize as a rating asks for them (Block).
class WorkBuffer {
 public:
  static constexpr std::size_t kSize = 2'097'152;
  // Small enough that the first block of a file that is no image costs
  // little to copy, large enough that an image's headers and section table
  // mostly come in one read.
  static constexpr std::size_t kBlockSize = 2'048;
  static constexpr std::size_t kBlocks = kSize / kBlockSize;
  static_assert(kBlocks % 64 == 0, "the written-block bits fill whole words");

  // nullptr when the memory cannot be had.
  static std::unique_ptr<WorkBuffer> Allocate();

  // Makes the whole block zero again. Only the blocks written since the last
  // clear are touched, which is all that can be non-zero.
  void Clear();

  // Room for a file: the whole block, marked as written up to `used` bytes.
  std::span<std::uint8_t> Fill(std::size_t used);

  // Room for block `index` (below kBlocks) alone, marked as written.
  std::span<std::uint8_t> Block(std::size_t index);

  std::span<const std::uint8_t> Bytes() const { return {data_.get(), kSize}; }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  using Storage = std::unique_ptr<std::uint8_t[], Free>;

  explicit WorkBuffer(Storage data) : data_(std::move(data)) {}
  void MarkWritten(std::size_t index) { dirty_[index / 64] |= std::uint64_t{1} << (index % 64); }

  Storage data_;
  // A bit per block written since the last clear, in words, so a clear
  // finds the few written blocks wherever they lie without testing all.
  std::array<std::uint64_t, kBlocks / 64> dirty_{};
};

}  // namespace drevlin
