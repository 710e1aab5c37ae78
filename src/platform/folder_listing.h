#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace drevlin {

// Which folder an entry leads to, whatever path reached it: the walk uses it
// to notice a link that leads back into a folder it is already inside. The
// device and inode numbers on POSIX; the volume serial number and file index
// on Windows.
struct FolderId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FolderId&, const FolderId&) = default;
};

struct FolderEntry {
  std::string name;
  // A folder, or a symlink that leads to one.
  bool isFolder = false;
  // Set when isFolder.
  FolderId folder;
};

// The entries of one folder, in the order the file system gives them, "."
// and ".." included. Closed when the object goes away.
class FolderListing {
 public:
  // nullopt when the folder cannot be listed.
  static std::optional<FolderListing> Open(const std::string& folderPath);

  FolderListing(FolderListing&& other) noexcept;
  FolderListing& operator=(FolderListing&& other) noexcept;
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;
  ~FolderListing();

  // Fills `entry` with the next entry; false when there are no more.
  bool Next(FolderEntry& entry);

 private:
  explicit FolderListing(void* dir) : dir_(dir) {}
  void* dir_ = nullptr;  // the system's listing (DIR* on POSIX), kept opaque so callers see no system header
};

// The identity of the folder at `path` (symlinks followed); nullopt when it
// is not a folder.
std::optional<FolderId> IdentifyFolder(const std::string& path);

}  // namespace drevlin
