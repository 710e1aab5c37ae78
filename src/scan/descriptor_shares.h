#pragma once

#include <cstddef>

#include "platform/error.h"

namespace drevlin {

// How many folders of the walk's way down keep a handle open at most; the
// others are opened again on the way back up.
inline constexpr std::size_t kOpenFolderBudget = 32;

// Whether `error` says the process (or the system) has no descriptor left.
bool OutOfDescriptors(const Error& error);

// How the descriptors the process may still open (`free`) are shared out
// between the walk and `jobs` rating threads, so that no file goes unread
// for want of one: workers only as many as leave the walk room for its own
// folders.
struct DescriptorShares {
  int workers = 0;
  std::size_t frames = 2;  // folders on the way down that keep their handles
  std::size_t shared = 0;  // folder handles lent to the workers

  DescriptorShares(int jobs, std::size_t free);
};

}  // namespace drevlin
