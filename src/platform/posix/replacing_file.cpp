/*
 * Fills a temporary file and renames it over the final name, addressing both relative to the
 * folder's descriptor. Create() makes the file, Write() appends and holds on to the first failure,
 * and Commit() flushes, closes and renames. An empty tempName_ means nothing is left to remove,
 * which lets the destructor run Discard() after any outcome.
 */
#include "platform/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/folder_listing.h"
#include "platform/posix/fd_io.h"
#include "platform/temp_name.h"

namespace drevlin {

using posix::LastError;

std::optional<ReplacingFile> ReplacingFile::Create(const OpenedFolder& folder, std::string_view name,
                                                   std::error_code& error) {
  TempNames names;
  for (int attempt = 0; attempt < TempNames::kAttempts; ++attempt) {
    std::string temp = names.Next(name);
    const int fd = ::openat(folder.fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      error.clear();
      return ReplacingFile(folder, fd, std::move(temp), name);
    }
    // Only a taken name leads to another try; any other failure ends the loop with its own reason.
    if (errno != EEXIST) {
      error = LastError();
      return std::nullopt;
    }
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

// std::exchange leaves the source with -1 and an empty name, so its destructor neither closes the
// descriptor nor unlinks the file.
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : folder_(other.folder_),
      fd_(std::exchange(other.fd_, -1)),
      tempName_(std::exchange(other.tempName_, std::string())),
      name_(std::move(other.name_)),
      failed_(other.failed_) {}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!tempName_.empty()) ::unlinkat(folder_->fd_, tempName_.c_str(), 0);
  tempName_.clear();
}

std::error_code ReplacingFile::Write(std::span<const std::uint8_t> bytes) {
  if (!failed_ && fd_ >= 0) failed_ = posix::WriteAll(fd_, bytes);
  return failed_;
}

std::error_code ReplacingFile::Commit() {
  if (tempName_.empty()) return std::make_error_code(std::errc::bad_file_descriptor);
  std::error_code error = failed_;
  if (!error && ::fsync(fd_) != 0) error = LastError();
  // Closed even after an earlier error, and fd_ is -1 from here on, so Discard() cannot close the
  // same number twice.
  const int closed = ::close(std::exchange(fd_, -1));
  if (!error && closed != 0) error = LastError();
  // The same folder handle on both sides: the file cannot leave the folder.
  if (!error && ::renameat(folder_->fd_, tempName_.c_str(), folder_->fd_, name_.c_str()) != 0) error = LastError();
  if (error) {
    Discard();
    return error;
  }
  tempName_.clear();
  ::fsync(folder_->fd_);
  return {};
}

}  // namespace drevlin
