#include "archive/checked_source.h"

namespace drevlin {

std::uint8_t CheckedSource::Read8(std::uint64_t offset) {
  if (offset >= size_) return 0;
  if (offset < windowStart_ || offset - windowStart_ >= windowUsed_) {
    windowStart_ = offset - offset % kWindow;
    window_.fill(0);
    std::error_code error;
    windowUsed_ = source_.ReadAt(windowStart_, window_, error);
    if (error && !error_) error_ = error;
    if (offset - windowStart_ >= windowUsed_) return 0;
  }
  return window_[static_cast<std::size_t>(offset - windowStart_)];
}

}  // namespace drevlin
