#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/file_identity.h"
#include "platform/sha256.h"

namespace drevlin {

class Folder;

// What a store keeps of a file besides its bytes, so it can be given back.
struct StoredFile {
  std::uint32_t mode = 0;   // 07777 bits it had
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t size = 0;
  Sha256Digest digest{};
  // Its access list where the system has one beside the mode (Windows:
  // SDDL text); empty elsewhere.
  std::string accessList;
};

// The steps of a move, each told as it is reached, so tests can end the
// process there and see what the next run makes of it.
enum class MoveStep : std::uint8_t {
  kAnnounced,      // the journal's intent is on the disk; nothing moved yet
  kRenamed,        // renamed into place, its mode not yet given
  kCopyMade,       // a temporary copy is made, still empty
  kCopyFilled,     // the copy is filled, flushed, checked and given its mode
  kCopyInPlace,    // the copy is renamed into place; the source is still there
  kSourceRemoved,  // the source is gone; the journal is not told yet
  kRecorded,       // the outcome's line is written, perhaps not yet on the disk
};
using MoveSteps = std::function<void(MoveStep)>;

// Moves the regular file `name` of `from` to `storedName` in `store`, but only
// while it is still `rated` (device, file number and size) and is not a
// symbolic link; never replaces an entry of `storedName` (EEXIST). The stored
// file is plain data: mode 0600, owned by the caller. A file with one link
// that the caller may take over is renamed; otherwise (another file system,
// other links, someone else's file) it is copied, flushed, verified and only
// then removed from `from`. Any failure leaves the source as it was and
// nothing in `store`, with one exception: when the source cannot be removed
// after the copy and is no longer there whole to be sure of, the copy stays
// under `storedName` (ErrorKind::kCopyKept), since it may be the only one.
// Fills `kept` on success and with kCopyKept.
Status StoreFile(const Folder& from, std::string_view name, const FileIdentity& rated, const Folder& store,
                 std::string_view storedName, StoredFile& kept, const MoveSteps& reached = {});

// Gives the file stored as `storedName` in `store` back as `name` in `to`:
// first checks that it still has `kept`'s size and SHA-256
// (ErrorKind::kStoredFileChanged), never replaces an entry there (EEXIST),
// then gives it `kept`'s mode (and its owner when the caller may). Any
// failure leaves the stored file as it was and nothing in `to`. Across file
// systems the copy is made as `temporary` in `to` (exclusively: an entry of
// that name fails with EEXIST), so that a journal can name it beforehand;
// without one it takes a free random name.
Status ReturnFile(const Folder& store, std::string_view storedName, const StoredFile& kept, const Folder& to,
                  std::string_view name, std::string_view temporary = {}, const MoveSteps& reached = {});

// For a return cut short (a crash after the rename, before the file got its
// mode back): gives the regular file `name` in `to` `kept`'s mode (owner,
// access list) while it has `kept`'s size and SHA-256 and no other link;
// else ErrorKind::kStoredFileChanged, and it is left as it is.
Status SettleReturnedFile(const Folder& to, std::string_view name, const StoredFile& kept);

// For a store cut short (a crash after the rename, before the file was
// settled): makes the regular file `storedName` in `store` what StoreFile
// leaves, plain data of the caller's, and fills `kept`'s size and SHA-256
// from it; the rest of `kept` stays as given.
Status SettleStoredFile(const Folder& store, std::string_view storedName, StoredFile& kept);

}  // namespace drevlin
