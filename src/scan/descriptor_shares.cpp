#include "scan/descriptor_shares.h"

#include <algorithm>
#include <system_error>

namespace drevlin {

namespace {

// Descriptors the walk holds apart from its folders': a rating in its own
// thread (the handle that types a file and the file) and one to reopen.
constexpr std::size_t kWalkDescriptors = 3;
// A worker's: its rating's two, and a folder handle its files are opened in.
constexpr std::size_t kWorkerDescriptors = 3;
// A folder's on the way down: its handle and its listing.
constexpr std::size_t kFrameDescriptors = 2;
// Folder handles lent to the workers at most, however many descriptors.
constexpr std::size_t kMostShared = 64;

}  // namespace

bool OutOfDescriptors(const Error& error) {
  return error.Is(std::errc::too_many_files_open) || error.Is(std::errc::too_many_files_open_in_system);
}

DescriptorShares::DescriptorShares(int jobs, std::size_t free) {
  std::size_t spare = free > kWalkDescriptors ? free - kWalkDescriptors : 0;
  const std::size_t leastFrames = 2 * kFrameDescriptors;
  const std::size_t room = spare > leastFrames ? (spare - leastFrames) / kWorkerDescriptors : 0;
  workers = jobs > 1 ? static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), room)) : 0;
  spare -= static_cast<std::size_t>(workers) * kWorkerDescriptors;
  frames = std::clamp<std::size_t>(spare / kFrameDescriptors, 2, kOpenFolderBudget);
  spare -= std::min(spare, frames * kFrameDescriptors);
  shared = static_cast<std::size_t>(workers) + std::min(spare / 2, kMostShared);
}

}  // namespace drevlin
