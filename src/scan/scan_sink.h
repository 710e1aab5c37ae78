#pragma once

#include <string_view>

#include "platform/file_identity.h"
#include "rating/verdict.h"
#include "scan/entry_path.h"
#include "scan/scan_summary.h"

namespace drevlin {

// What the walk and the per-file pipeline report a scan's steps to, in
// order, on the thread that feeds them: all they know of whoever keeps the
// counts, the findings and what could not be read (the scan session, or
// anything else that rates files without a walk). Per file: FileStarted,
// then FileListed or Unreadable when it comes to that, then FileSettled.
class ScanSink {
 public:
  virtual ~ScanSink() = default;

  // False once a stop was asked: whoever feeds the sink stops after the
  // entry in hand.
  virtual bool GoingOn() const = 0;
  // The file about to be settled, by its whole path.
  virtual void FileStarted(std::string_view path) = 0;
  // A file rated and listed: counted among the findings and put in order.
  // `file` is the file that was read, so a later move acts on that file.
  virtual void FileListed(EntryPath path, Verdict verdict, const FileIdentity& file) = 0;
  // An entry that could not be read, or a quarantine folder skipped.
  virtual void Unreadable(UnreadableEntry entry) = 0;
  // The file in hand is settled: one more file scanned.
  virtual void FileSettled() = 0;
  // A subfolder has been walked.
  virtual void FolderWalked() = 0;
};

}  // namespace drevlin
