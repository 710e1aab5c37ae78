/*
 * Derives the counts from the one list of unreadable entries afresh on each call. The three tests
 * exclude one another, so an entry counts once: as file, folder or skipped.
 */
#include "scan/scan_summary.h"

#include <algorithm>

namespace drevlin {

int ScanSummary::UnreadableFiles() const {
  return static_cast<int>(
      std::count_if(unreadable.begin(), unreadable.end(), [](const auto& e) { return !e.folder && !e.Skipped(); }));
}

int ScanSummary::UnreadableFolders() const {
  return static_cast<int>(
      std::count_if(unreadable.begin(), unreadable.end(), [](const auto& e) { return e.folder && !e.Skipped(); }));
}

int ScanSummary::SkippedFolders() const {
  return static_cast<int>(std::count_if(unreadable.begin(), unreadable.end(), [](const auto& e) { return e.Skipped(); }));
}

}  // namespace drevlin
