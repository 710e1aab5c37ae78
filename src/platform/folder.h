#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/file_identity.h"

namespace drevlin {

// What an entry is.
enum class EntryKind : std::uint8_t {
  kMissing,  // there is none of that name
  kFile,     // a regular file
  kFolder,   // a folder (not a link)
  kLink,     // a symbolic link (on Windows any name surrogate: link, junction, mount point)
  kOther,    // a FIFO, device or socket: never opened
};

// A folder's identity is a FileIdentity whose size is 0: the walk remembers
// every folder it entered by it, so that no folder is walked twice.
using FolderId = FileIdentity;

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::kFile;
};

// What one folder entry itself is; a symbolic link is described, not followed.
struct EntryInfo {
  EntryKind kind = EntryKind::kMissing;
  FileIdentity identity;     // device, file number and size
  std::uint32_t mode = 0;    // permission bits with setuid, setgid and sticky (07777)
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t links = 0;   // hard links to the file
  // When its content last changed, in the system's own ticks (nanoseconds
  // on POSIX, 100 ns on Windows): only compared, never shown.
  std::int64_t modified = 0;
};

// Who owns the folder itself (name empty) or its entry `name`, not following a link, and whether
// anyone but the owner may write to it.
struct Ownership {
  bool ownedByCaller = false;
  bool othersMayWrite = false;
  std::string owner;      // user name, else the number / SID text
  std::uint32_t mode = 0; // permission bits on POSIX, 0 on Windows
};

// Whether a link of the name asked for is followed.
enum class Links : std::uint8_t { kFollow, kNoFollow };

// How a folder is held. kShared hinders no other program (the walk);
// kPinned keeps it from being renamed or removed while held, where the
// system reaches entries by path (Windows); on POSIX both are the same.
// A folder opened inside another is held as that one is.
enum class Hold : std::uint8_t { kShared, kPinned };

// An open folder. Entries are reached relative to it, so whatever becomes
// of the path that reached it meanwhile, operations on names inside act on
// this very folder, and neither the depth of a tree nor the length of its
// paths limits what can be reached. Closed when the object goes away (or
// on Close()).
class Folder {
 public:
  // Each system's handle and what it needs beside it; only the platform's
  // own files for that system look inside.
  struct Native;
  // Its entries, read a few at a time (below).
  class Listing;

  Folder();  // no folder: IsOpen() is false
  // The folder the user named, trusted as given: links on the way are
  // followed (a home folder may well be reached through one). A path too
  // long for the system is opened one name at a time.
  static Result<Folder> Open(const std::string& path, Hold hold = Hold::kShared);
  // The folder at `path` (relative to the working folder unless absolute)
  // without following a symbolic link in any of its components: a link on
  // the way fails with ErrorKind::kFolderOnPathIsLink. Held pinned.
  static Result<Folder> OpenNoFollow(std::string_view path);

  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  bool IsOpen() const { return native_ != nullptr; }
  void Close();
  // The folder that was opened.
  const FolderId& Id() const { return id_; }

  // The folder `name` inside this one (".." is the folder above). A link is
  // followed with Links::kFollow; otherwise a link fails with
  // not_a_directory or too_many_symbolic_link_levels. Nothing but a folder
  // is opened.
  Result<Folder> OpenFolder(const std::string& name, Links links = Links::kFollow) const;
  // The folder `name` inside this one, made with `mode` (less the umask)
  // when missing; a link of that name fails with kFolderOnPathIsLink.
  Result<Folder> MakeChild(std::string_view name, std::uint32_t mode) const;
  // This very folder once more, with a handle of its own that outlives this
  // one (on POSIX it shares this one's listing position: list one of them
  // at a time).
  Result<Folder> Duplicate() const;

  // Every name in the folder but "." and "..", in the order the file system
  // gives them (Listing reads them a few at a time).
  Result<std::vector<std::string>> Names() const;
  // The entry `name` itself, without following a link; kind kMissing (and
  // no error) when there is none.
  Result<EntryInfo> Look(std::string_view name) const;
  // What the entry `name` leads to, links followed: kFile, kFolder or
  // kOther; an error when that cannot be told (a link to nothing).
  Result<EntryKind> TypeOf(const std::string& name) const;
  Result<Ownership> OwnershipOf(std::string_view name) const;
  // Whether the folder lies on one of the kernel's virtual file systems
  // (proc, sysfs, devtmpfs, devpts, cgroup, debugfs and the like), whose
  // entries are the running system rather than stored files.
  bool OnKernelFileSystem() const;
  // The longest name the folder's file system takes, in bytes.
  std::uint32_t MaxNameLength() const;

  // Takes an exclusive lock on the folder, held until the folder closes, so
  // that two programs never work in it at once. Waits for another holder.
  Status Lock() const;
  // The same lock without waiting: std::errc::resource_unavailable_try_again
  // while another holder has it.
  Status TryLock() const;
  // Puts the folder's entries on the disk, so a rename into it survives a
  // crash. Best effort.
  void Sync() const;

  // The whole regular file `name`, never read through a link. ENOENT when
  // there is none.
  Result<std::string> ReadFile(std::string_view name) const;
  // Replaces `name` whole with `bytes`: a temporary file is written,
  // flushed and renamed over it, so a crash leaves the old file or the new
  // one, never a mix, and a link of that name is replaced, not followed.
  Status ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes, std::uint32_t mode) const;
  // Removes the entry `name` that is not a folder (a link itself, never
  // what it points to).
  Status RemoveFile(std::string_view name) const;

  // For each system's own files: the folder held by `native`, which is `id`.
  Folder(std::unique_ptr<Native> native, FolderId id);
  const Native& Handle() const { return *native_; }

 private:
  std::unique_ptr<Native> native_;
  FolderId id_;
};

// The entries of an open folder, read a few at a time as they are asked
// for, so that a folder of any size costs no more than the stream holds.
// It can be given up and opened again where it stood (Mark()), so a walk
// keeps only a few open. On POSIX it shares its position with the folder's
// handle: one listing of a folder at a time. The folder must outlive it.
class Folder::Listing {
 public:
  // A listing of `folder` from its start (`mark` 0), or going on after the
  // last entry a listing had given when its Mark() was `mark`.
  static Result<Listing> Open(const Folder& folder, std::uint64_t mark = 0);

  Listing(Listing&& other) noexcept;
  Listing& operator=(Listing&& other) noexcept;
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
  ~Listing();

  // The next entry ("." and ".." left out) into `entry`: true, or false at
  // the end; an error when the listing cannot be read further.
  Result<bool> Next(FolderEntry& entry);
  // Where the listing stands, for opening it again there.
  std::uint64_t Mark() const;

 private:
  struct Stream;
  explicit Listing(std::unique_ptr<Stream> stream);
  std::unique_ptr<Stream> stream_;
};

// A hash of an identity, for sets of folders.
struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& id) const noexcept {
    return static_cast<std::size_t>((id.inode ^ id.inodeHigh) * 0x9E3779B97F4A7C15ull ^ id.device);
  }
};

// The identity of the folder at `path` (links followed), as Folder::Id()
// gives it; an error when it is no folder.
Result<FolderId> IdentifyFolder(const std::string& path);

// `path` made absolute against the working folder (without resolving
// links or dot components); unchanged when it already is.
std::string AbsolutePath(const std::string& path);

// The folder and the last name of `path`: "a/b/c" -> "a/b", "c"; "c" -> "", "c".
std::pair<std::string_view, std::string_view> SplitLastName(std::string_view path);

}  // namespace drevlin
