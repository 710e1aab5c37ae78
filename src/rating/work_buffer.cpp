#include "rating/work_buffer.h"

#include <algorithm>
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
  for (std::size_t i = 0; i < kBlocks && dirty_.any(); ++i) {
    if (!dirty_.test(i)) continue;
    std::memset(data_.get() + i * kBlockSize, 0, kBlockSize);
    dirty_.reset(i);
  }
}

std::span<std::uint8_t> WorkBuffer::Fill(std::size_t used) {
  const std::size_t blocks = (std::min(used, kSize) + kBlockSize - 1) / kBlockSize;
  for (std::size_t i = 0; i < blocks; ++i) dirty_.set(i);
  return {data_.get(), kSize};
}

std::span<std::uint8_t> WorkBuffer::Block(std::size_t index) {
  if (index >= kBlocks) return {};
  dirty_.set(index);
  return {data_.get() + index * kBlockSize, kBlockSize};
}

}  // namespace drevlin
