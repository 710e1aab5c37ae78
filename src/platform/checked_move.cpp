#include "platform/checked_move.h"

#include <string>

#include "platform/checked_move_steps.h"
#include "platform/error_code.h"

namespace drevlin {

std::error_code checked_move::CheckRated(const EntryInfo& entry, const FileIdentity& rated) {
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
                 std::string_view storedName, StoredFile& kept) {
  return StoreFile(from, name, rated, store, storedName, {}, kept);
}

Status StoreFile(const Folder& from, std::string_view name, const FileIdentity& rated, const Folder& store,
                 std::string_view storedName, std::string_view copyName, StoredFile& kept) {
  return StatusOf(checked_move::Store(from, name, rated, store, storedName, copyName, kept), Operation::kMove,
                  std::string(name));
}

Status ReturnFile(const Folder& store, std::string_view storedName, const StoredFile& kept, const Folder& to,
                  std::string_view name) {
  return StatusOf(checked_move::Return(store, storedName, kept, to, name), Operation::kRestore, std::string(name));
}

Status SettleStoredFile(const Folder& store, std::string_view storedName, StoredFile& kept) {
  return StatusOf(checked_move::Settle(store, storedName, kept), Operation::kMove, std::string(storedName));
}

}  // namespace drevlin
