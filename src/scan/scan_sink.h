#pragma once

#include <string_view>

#include "archive/archive_reader.h"
#include "platform/file_identity.h"
#include "rating/verdict.h"
#include "scan/entry_path.h"
#include "scan/scan_summary.h"

namespace drevlin {

struct AllowEntry;

// What the walk and the per-file pipeline report a scan's steps to, in
// order, on the thread that feeds them: all they know of whoever keeps the
// counts, the findings and what could not be read (the scan session, or
// anything else that rates files without a walk). Per file: FileStarted,
// then FileListed (once per member for an archive), FileAllowed,
// ArchiveRead or Unreadable when it comes to that, then FileSettled.
class ScanSink {
 public:
  virtual ~ScanSink() = default;

  // False once a stop was asked: whoever feeds the sink stops after the
  // entry in hand. Any thread may ask (the reading of an archive asks
  // between its members, wherever it runs).
  virtual bool GoingOn() const = 0;
  // The file about to be settled, by its whole path.
  virtual void FileStarted(std::string_view path) = 0;
  // A file rated and listed: counted among the findings and put in order.
  // `file` is the file that was read, so a later move acts on that file.
  virtual void FileListed(EntryPath path, Verdict verdict, const FileIdentity& file) = 0;
  // A file rated as listed, kept from the list because its content is
  // marked safe (`entry` in the allow-list): counted as allowed.
  virtual void FileAllowed(EntryPath /*path*/, Verdict /*verdict*/, const FileIdentity& /*file*/,
                           const AllowEntry& /*entry*/) {}
  // The file in hand was an archive, read as `tally` says (nested archives
  // and members rated included).
  virtual void ArchiveRead(const ArchiveTally& /*tally*/) {}
  // An entry the user's exclusions leave alone: a file not opened, or a
  // folder not entered (its path ends with the separator).
  virtual void Excluded(std::string_view /*path*/, bool /*folder*/) {}
  // An entry that could not be read (an archive not read to its end
  // included), or a quarantine folder skipped.
  virtual void Unreadable(UnreadableEntry entry) = 0;
  // The file in hand is settled: one more file scanned.
  virtual void FileSettled() = 0;
  // A subfolder has been walked.
  virtual void FolderWalked() = 0;
};

}  // namespace drevlin
