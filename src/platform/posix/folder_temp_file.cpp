#include "platform/folder_temp_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/folder_handle.h"
#include "platform/temp_name.h"
#include "platform/posix/fd_io.h"

namespace drevlin {

namespace {

using posix::LastError;

}  // namespace

std::error_code RenameAtNoReplace(int from, std::string_view name, int to, std::string_view toName) {
  const std::string source(name);
  const std::string target(toName);
  if (::renameat2(from, source.c_str(), to, target.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int error = errno;
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return {error, std::generic_category()};
  // The file system cannot rename without replacing: a hard link fails on an
  // existing name just as well.
  if (::linkat(from, source.c_str(), to, target.c_str(), 0) != 0) return LastError();
  if (::unlinkat(from, source.c_str(), 0) != 0) {
    const auto unlinkError = LastError();
    ::unlinkat(to, target.c_str(), 0);
    return unlinkError;
  }
  return {};
}

std::optional<FolderTempFile> FolderTempFile::Create(const FolderHandle& folder, std::string_view stem,
                                                     std::uint32_t mode, std::error_code& error) {
  TempNames names;
  for (int attempt = 0; attempt < TempNames::kAttempts; ++attempt) {
    std::string name = names.Next(stem);
    const int fd = ::openat(folder.Descriptor(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(mode));
    if (fd >= 0) {
      // Exactly `mode`, whatever the umask took away.
      if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        error = LastError();
        ::close(fd);
        ::unlinkat(folder.Descriptor(), name.c_str(), 0);
        return std::nullopt;
      }
      error.clear();
      return FolderTempFile(folder.Descriptor(), fd, std::move(name));
    }
    if (errno != EEXIST) {
      error = LastError();
      return std::nullopt;
    }
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

FolderTempFile::FolderTempFile(FolderTempFile&& other) noexcept
    : folder_(other.folder_), fd_(std::exchange(other.fd_, -1)), name_(std::exchange(other.name_, std::string())) {}

FolderTempFile::~FolderTempFile() { Discard(); }

void FolderTempFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  name_.clear();
}

std::error_code FolderTempFile::WriteAll(std::span<const std::uint8_t> bytes) { return posix::WriteAll(fd_, bytes); }

std::error_code FolderTempFile::Commit(std::string_view finalName, bool replace) {
  if (name_.empty()) return std::make_error_code(std::errc::bad_file_descriptor);
  std::error_code error;
  if (::fsync(fd_) != 0) error = LastError();
  const int closed = ::close(fd_);
  fd_ = -1;
  if (!error && closed != 0) error = LastError();
  if (!error) {
    if (replace) {
      const std::string target(finalName);
      if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) error = LastError();
    } else {
      error = RenameAtNoReplace(folder_, name_, folder_, finalName);
    }
  }
  if (error) {
    Discard();
    return error;
  }
  name_.clear();
  ::fsync(folder_);
  return {};
}

}  // namespace drevlin
