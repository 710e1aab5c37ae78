#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

namespace drevlin {

namespace {
DIR* AsDir(void* dir) { return static_cast<DIR*>(dir); }
}  // namespace

std::optional<FolderListing> FolderListing::Open(const std::string& folderPath) {
  DIR* dir = ::opendir(folderPath.c_str());
  if (dir == nullptr) return std::nullopt;
  return FolderListing(dir);
}

FolderListing::FolderListing(FolderListing&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}

FolderListing& FolderListing::operator=(FolderListing&& other) noexcept {
  if (this != &other) {
    if (dir_ != nullptr) ::closedir(AsDir(dir_));
    dir_ = std::exchange(other.dir_, nullptr);
  }
  return *this;
}

FolderListing::~FolderListing() {
  if (dir_ != nullptr) ::closedir(AsDir(dir_));
}

bool FolderListing::Next(FolderEntry& entry) {
  if (dir_ == nullptr) return false;
  const dirent* d = ::readdir(AsDir(dir_));
  if (d == nullptr) return false;

  entry.name = d->d_name;
  entry.isFolder = false;
  entry.folder = {};
  // A regular file needs no stat: most entries are files, and this keeps the
  // listing cheap. Anything else may be (or lead to) a folder.
  if (d->d_type == DT_REG) return true;
  struct stat st {};
  // Followed, so a symlink to a folder is walked like a folder; a dangling
  // link fails here and is treated as a file (it then simply opens to nothing).
  if (::fstatat(::dirfd(AsDir(dir_)), d->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
    entry.isFolder = true;
    entry.folder = {st.st_dev, st.st_ino};
  }
  return true;
}

std::optional<FolderId> IdentifyFolder(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderId{st.st_dev, st.st_ino};
}

}  // namespace drevlin
