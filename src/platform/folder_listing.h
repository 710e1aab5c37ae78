#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace drevlin {

// Which folder an entry leads to, whatever path reached it: the device and
// inode numbers on POSIX, the volume serial number and file index on
// Windows. The walk remembers every folder it entered by it, so that no
// folder is walked twice.
struct FolderId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

struct FolderIdHash {
  std::size_t operator()(const FolderId& id) const noexcept {
    return static_cast<std::size_t>(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
  }
};

// What an entry is, as far as its listing tells.
enum class EntryKind : std::uint8_t {
  kFile,    // a regular file
  kFolder,  // a folder (not a link)
  kOther,   // a FIFO, device or socket: never opened
  kLink,    // a symbolic link: OpenedFolder::TypeOf says where it leads
};

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::kFile;
};

class ReadOnlyFile;

// An open folder. Entries are opened relative to it, so neither the depth
// of a tree nor the length of its paths limits what can be reached. Closed
// when the object goes away (or on Close()).
class OpenedFolder {
 public:
  OpenedFolder() = default;
  // Opens the folder at `path` (links followed). A path too long for the
  // system is opened one name at a time. Nothing opens but a folder.
  static std::optional<OpenedFolder> Open(const std::string& path, std::error_code& error);

  OpenedFolder(OpenedFolder&& other) noexcept;
  OpenedFolder& operator=(OpenedFolder&& other) noexcept;
  OpenedFolder(const OpenedFolder&) = delete;
  OpenedFolder& operator=(const OpenedFolder&) = delete;
  ~OpenedFolder();

  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  // The folder that was opened.
  const FolderId& Id() const { return id_; }

  // Opens the folder `name` inside this one (a link to a folder is
  // followed unless `followLink` is false; ".." is the folder above).
  // Nothing but a folder is opened; a link not followed fails with
  // not_a_directory (or too_many_symbolic_link_levels).
  std::optional<OpenedFolder> OpenFolder(const std::string& name, std::error_code& error,
                                         bool followLink = true) const;

  // This very folder once more, with a handle of its own that outlives
  // this one (on POSIX it shares this one's listing position: list one of
  // them at a time). Fails when no handle can be had.
  std::optional<OpenedFolder> Duplicate(std::error_code& error) const;

  // The entries, "." and ".." left out, in the order the file system gives
  // them. When the listing cannot be read to its end, `error` says why and
  // the entries read so far are returned.
  std::vector<FolderEntry> List(std::error_code& error) const;

  // What the entry `name` leads to, links followed: kFile, kFolder or
  // kOther; `error` is set when that cannot be told (a link to nothing).
  EntryKind TypeOf(const std::string& name, std::error_code& error) const;

  // Whether the folder lies on one of the kernel's virtual file systems
  // (proc, sysfs, devtmpfs, devpts, cgroup, debugfs and the like), whose
  // entries are the running system rather than stored files.
  bool OnKernelFileSystem() const;

 private:
  friend class ReadOnlyFile;
  friend class ReplacingFile;
  friend class FolderListing;
  friend std::uint32_t QueryAttributesIn(const OpenedFolder& folder, const std::string& name);

  OpenedFolder(int fd, FolderId id) : fd_(fd), id_(id) {}
  static std::optional<OpenedFolder> Adopt(int fd, std::error_code& error);

  int fd_ = -1;
  FolderId id_;
#ifdef _WIN32
  // Windows opens nothing relative to a handle: the folder's `\\?\` path,
  // ending in '\', reaches its entries (fd_ then holds the folder's handle
  // as a C runtime descriptor).
  std::wstring path_;
#endif
};

// The entries of an open folder, read a few at a time as they are asked
// for, so that a folder of any size costs no more than the stream holds.
// It can be given up and opened again where it stood (Mark()), so a walk
// keeps only a few open. Holds a handle of its own, which shares its
// position with the folder's handle: one listing of a handle at a time.
// The folder must outlive it.
class FolderListing {
 public:
  // A listing of `folder` from its start (`mark` 0), or going on after the
  // last entry a listing had given when its Mark() was `mark`.
  static std::optional<FolderListing> Open(const OpenedFolder& folder, std::error_code& error,
                                           std::uint64_t mark = 0);

  FolderListing(FolderListing&& other) noexcept;
  FolderListing& operator=(FolderListing&& other) noexcept;
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;
  ~FolderListing();

  // The next entry ("." and ".." left out) into `entry`; false at the end,
  // or when the listing cannot be read further (`error` then says why).
  bool Next(FolderEntry& entry, std::error_code& error);
  // Where the listing stands, for opening it again there.
  std::uint64_t Mark() const;

 private:
  struct Stream;
  explicit FolderListing(std::unique_ptr<Stream> stream);
  std::unique_ptr<Stream> stream_;
};

// The identity of the folder at `path` (symlinks followed); nullopt when it
// is not a folder.
std::optional<FolderId> IdentifyFolder(const std::string& path);

}  // namespace drevlin
