/*
 * Turns a folder path into an open handle and passes it to the overload that walks it or writes
 * the log.
 */
#include "support/scan_by_path.h"

#include "platform/folder.h"
#include "scan/scan_log.h"
#include "scan/scan_session.h"
#include "scan/walk_folder.h"

namespace drevlin {

void WalkFolder(const std::string& folderPath, WorkBuffer& buffer, ScanSession& session, ScanObserver& observer) {
  // The observer is attached before the open, so it is already in place when a failed open is
  // recorded.
  session.Follow(observer);
  const auto folder = Folder::Open(folderPath);
  if (!folder) {
    session.Unreadable({folderPath, true, ReasonOf(folder.error())});
    return;
  }
  WalkFolder(*folder, folderPath, buffer, session.Options(), session);
}

Status WriteScanLog(std::string_view folderPath, ScanSession& session) {
  const auto folder = Folder::Open(std::string(folderPath));
  if (!folder) return folder.error();
  return WriteScanLog(*folder, session.LogSnapshot());
}

}  // namespace drevlin
