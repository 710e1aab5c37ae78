#include "scan/walk_folder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "platform/folder_listing.h"
#include "platform/path_separator.h"
#include "rating/rate_file.h"
#include "rating/work_buffer.h"
#include "scan/scan_state.h"

namespace drevlin {

namespace {

constexpr int kEntryPauseMs = 10;

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

// `ancestors` holds the folders from the scan's root down to this one, so that
// a link leading back up is not followed round and round.
void Walk(const std::string& folderPath, WorkBuffer& buffer, Dialog& dialog, std::vector<FolderId>& ancestors) {
  auto listing = FolderListing::Open(folderPath);
  if (!listing) return;

  FolderEntry entry;
  while (listing->Next(entry)) {
    buffer.Clear();
    if (entry.isFolder) {
      if (!IsDotEntry(entry.name)) {
        std::string subfolder = folderPath + entry.name + kPathSeparator;
        const bool tooLong = subfolder.size() > kMaxWalkPath;
        const bool onWalkPath = std::find(ancestors.begin(), ancestors.end(), entry.folder) != ancestors.end();
        // A path that does not fit is skipped whole rather than cut short,
        // which would walk some other folder.
        if (!tooLong && !onWalkPath) {
          ancestors.push_back(entry.folder);
          Walk(subfolder, buffer, dialog, ancestors);
          ancestors.pop_back();
          dialog.Pace(kEntryPauseMs);
        }
      }
    } else {
      std::string filePath = folderPath + entry.name;
      if (filePath.size() <= kMaxWalkPath) {
        dialog.SetText(IDC_CURRENT_FILE, filePath);
        RateFile(filePath, buffer, dialog);
        // Shown first, then advanced: the field ends at the number of files rated.
        dialog.SetText(IDC_SCANNED_COUNT, std::to_string(g_scannedCounter.load()));
        ++g_scannedCounter;
        dialog.Pace(kEntryPauseMs);
      }
    }
    if (g_scanning.load() != 1) break;
  }
}

}  // namespace

int WalkFolder(const std::string& folderPath, WorkBuffer& buffer, Dialog& dialog) {
  std::vector<FolderId> ancestors;
  if (auto root = IdentifyFolder(folderPath)) ancestors.push_back(*root);
  Walk(folderPath, buffer, dialog, ancestors);
  return 0;
}

}  // namespace drevlin
