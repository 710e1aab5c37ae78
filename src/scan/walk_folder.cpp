#include "scan/walk_folder.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/path_separator.h"
#include "rating/rate_file.h"
#include "rating/work_buffer.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"

namespace drevlin {

namespace {

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

struct Walker {
  WorkBuffer& buffer;
  ScanSession& session;
  ScanObserver& observer;
  // The folders from the scan's root down to the one being walked, so that a
  // link leading back up is not followed round and round.
  std::vector<FolderId> ancestors;

  void Walk(const std::string& folderPath) {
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
          const auto& skip = session.Options().skipFolders;
          const bool skipped = std::find(skip.begin(), skip.end(), entry.folder) != skip.end();
          // A path that does not fit is skipped whole rather than cut short,
          // which would walk some other folder.
          if (!tooLong && !onWalkPath && !skipped) {
            ancestors.push_back(entry.folder);
            Walk(subfolder);
            ancestors.pop_back();
            observer.OnFolderWalked();
          }
        }
      } else {
        const std::string filePath = folderPath + entry.name;
        if (filePath.size() <= kMaxWalkPath) {
          observer.OnFileStarted(filePath);
          FileIdentity file;
          Verdict verdict = RateFile(filePath, buffer, &file);
          if (verdict.Listed()) session.AddFinding(filePath, std::move(verdict), observer, file);
          // Shown first, then advanced: the count ends at the number of files rated.
          observer.OnFileRated(session.CountFileRated());
        }
      }
      if (session.Scanning() != 1) break;
    }
  }
};

}  // namespace

int WalkFolder(const std::string& folderPath, WorkBuffer& buffer, ScanSession& session, ScanObserver& observer) {
  Walker walker{buffer, session, observer, {}};
  if (auto root = IdentifyFolder(folderPath)) walker.ancestors.push_back(*root);
  walker.Walk(folderPath);
  return 0;
}

}  // namespace drevlin
