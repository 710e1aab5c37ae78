/*
 * Answers single-byte reads from one window, refilled from the source whenever the wanted offset
 * falls outside it.
 */
#include "archive/checked_source.h"

namespace drevlin {

std::uint8_t CheckedSource::Read8(std::uint64_t offset) {
  if (offset >= size_) return 0;
  if (offset < windowStart_ || offset - windowStart_ >= windowUsed_) {
    // Aligned down to a multiple of kWindow: offset 5000 loads from 4096.
    windowStart_ = offset - offset % kWindow;
    window_.fill(0);
    const auto read = source_.ReadAt(windowStart_, window_);
    windowUsed_ = read ? *read : 0;
    if (!read && !error_) error_ = read.error();
    if (offset - windowStart_ >= windowUsed_) return 0;
  }
  return window_[static_cast<std::size_t>(offset - windowStart_)];
}

}  // namespace drevlin
