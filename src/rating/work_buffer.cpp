#include "rating/work_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace drevlin {

std::unique_ptr<WorkBuffer> WorkBuffer::Allocate() {
  std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[kSize]());
  if (!data) return nullptr;
  return std::unique_ptr<WorkBuffer>(new (std::nothrow) WorkBuffer(std::move(data)));
}

void WorkBuffer::Clear() {
  std::memset(data_.get(), 0, dirty_);
  dirty_ = 0;
}

std::span<std::uint8_t> WorkBuffer::Fill(std::size_t used) {
  dirty_ = std::max(dirty_, std::min(used, kSize));
  return {data_.get(), kSize};
}

}  // namespace drevlin
