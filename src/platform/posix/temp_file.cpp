/*
 * Writes a file under a temporary name and puts it in place by rename. Create() opens it
 * exclusively, WriteAll() fills it, and Commit() runs fsync, close, rename and folder sync in that
 * order. path_ stays non-empty for as long as there is a file to remove, so the failures in
 * Commit() and the destructor can share Discard().
 */
#include "platform/temp_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/move_file.h"
#include "platform/path_separator.h"
#include "platform/posix/fd_io.h"
#include "platform/temp_name.h"

namespace drevlin {

namespace {

using posix::LastError;


}  // namespace

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of(kPathSeparator);
  if (slash == std::string::npos) return ".";
  // For "/a" the cut below would give an empty string and lose the root.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::optional<TempFile> TempFile::Create(const std::string& folder, std::string_view stem, std::uint32_t mode,
                                         std::error_code& error) {
  const std::string prefix = WithTrailingSeparator(folder.empty() ? std::string(".") : folder);
  TempNames names;
  for (int attempt = 0; attempt < TempNames::kAttempts; ++attempt) {
    std::string path = prefix + names.Next(stem);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0) {
      error.clear();
      return TempFile(fd, std::move(path));
    }
    if (errno != EEXIST) {
      error = LastError();
      return std::nullopt;
    }
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::exchange(other.path_, std::string())) {}

TempFile::~TempFile() { Discard(); }

void TempFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

std::error_code TempFile::WriteAll(std::span<const std::uint8_t> bytes) { return posix::WriteAll(fd_, bytes); }

std::error_code TempFile::Commit(const std::string& finalPath, bool replace) {
  if (path_.empty()) return std::make_error_code(std::errc::bad_file_descriptor);
  if (::fsync(fd_) != 0) {
    // Taken before Discard(), whose close() and unlink() may overwrite errno.
    const auto error = LastError();
    Discard();
    return error;
  }
  const int closed = ::close(fd_);
  // Reset even if close() failed: the number may already belong to another file, which Discard()
  // would then close.
  fd_ = -1;
  if (closed != 0) {
    const auto error = LastError();
    Discard();
    return error;
  }
  std::error_code error;
  if (replace) {
    // rename() replaces the entry itself: a link of that name is swapped
    // out, its target is never opened.
    if (::rename(path_.c_str(), finalPath.c_str()) != 0) error = LastError();
  } else {
    error = RenameNoReplace(path_, finalPath);
  }
  if (error) {
    Discard();
    return error;
  }
  // The temporary name is gone after the rename; clearing it keeps the destructor from unlinking
  // whatever takes that name later.
  path_.clear();
  // The fsync above covered the file's data; the new name is an entry of the folder and needs its
  // own flush.
  SyncFolder(FolderOf(finalPath));
  return {};
}

}  // namespace drevlin
