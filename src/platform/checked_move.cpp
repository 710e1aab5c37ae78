/*
 * The common front of the checked moves: each public function hands its work to the function in
 * checked_move:: that does it, then turns the error code into a Status naming the operation and
 * the file. CheckRated is the part of the checking that depends only on what was already read
 * about an entry.
 */
#include "platform/checked_move.h"

#include <string>

#include "platform/checked_move_steps.h"
#include "platform/error_code.h"

namespace drevlin {

std::error_code checked_move::CheckRated(const EntryInfo& entry, const FileIdentity& rated) {
  // The kind is judged before the identity, so an entry replaced by a link or a folder is reported
  // as that and not merely as another file.
  switch (entry.kind) {
    case EntryKind::kMissing: return std::make_error_code(std::errc::no_such_file_or_directory);
    case EntryKind::kLink: return ErrorKind::kSymbolicLink;
    case EntryKind::kFolder:
    case EntryKind::kOther: return ErrorKind::kNotRegularFile;
    case EntryKind::kFile: break;
  }
  if (entry.identity != rated) return ErrorKind::kNotTheRatedFile;
  return {};
}

Status StoreFile(const Folder& from, std::string_view name, const FileIdentity& rated, const Folder& store,
                 std::string_view storedName, StoredFile& kept, const MoveSteps& reached) {
  // Calling an empty std::function throws, so a do-nothing one stands in when the caller gave
  // none, and the steps can report without testing.
  const MoveSteps none = [](MoveStep) {};
  return StatusOf(checked_move::Store(from, name, rated, store, storedName, kept, reached ? reached : none),
                  Operation::kMove, std::string(name));
}

Status ReturnFile(const Folder& store, std::string_view storedName, const StoredFile& kept, const Folder& to,
                  std::string_view name, std::string_view temporary, const MoveSteps& reached) {
  const MoveSteps none = [](MoveStep) {};
  return StatusOf(checked_move::Return(store, storedName, kept, to, name, temporary, reached ? reached : none),
                  Operation::kRestore, std::string(name));
}

Status SettleReturnedFile(const Folder& to, std::string_view name, const StoredFile& kept) {
  return StatusOf(checked_move::SettleReturned(to, name, kept), Operation::kRestore, std::string(name));
}

Status SettleStoredFile(const Folder& store, std::string_view storedName, StoredFile& kept) {
  // Only the stored name is at hand here, so the error names that and not the name the file had.
  return StatusOf(checked_move::Settle(store, storedName, kept), Operation::kMove, std::string(storedName));
}

}  // namespace drevlin
