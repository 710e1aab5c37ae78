/*
 * Hands out writable room in one zeroed buffer. Fill and Block mark blocks in dirty_ before the
 * caller writes to them. Clear zeroes the marked blocks and forgets them, so a caller must ask for
 * room again before writing after it.
 */
#include "rating/work_buffer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace drevlin {

std::unique_ptr<WorkBuffer> WorkBuffer::Allocate() {
  // calloc hands out fresh zero pages without writing them, so only the
  // blocks a rating reads take memory.
  Storage data(static_cast<std::uint8_t*>(std::calloc(kSize, 1)));
  if (!data) return nullptr;
  return std::unique_ptr<WorkBuffer>(new (std::nothrow) WorkBuffer(std::move(data)));
}

void WorkBuffer::Clear() {
  for (std::size_t word = 0; word < dirty_.size(); ++word) {
    // bits &= bits - 1 drops the lowest set bit, so 0b1010 visits blocks 1 and 3 of the word.
    for (std::uint64_t bits = dirty_[word]; bits != 0; bits &= bits - 1) {
      const std::size_t block = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
      std::memset(data_.get() + block * kBlockSize, 0, kBlockSize);
    }
    dirty_[word] = 0;
  }
}

std::span<std::uint8_t> WorkBuffer::Fill(std::size_t used) {
  // Rounds up, so 2049 bytes mark 2 blocks; the clamp keeps every index inside dirty_.
  const std::size_t blocks = (std::min(used, kSize) + kBlockSize - 1) / kBlockSize;
  for (std::size_t i = 0; i < blocks; ++i) MarkWritten(i);
  return {data_.get(), kSize};
}

std::span<std::uint8_t> WorkBuffer::Block(std::size_t index) {
  if (index >= kBlocks) return {};
  MarkWritten(index);
  return {data_.get() + index * kBlockSize, kBlockSize};
}

}  // namespace drevlin
