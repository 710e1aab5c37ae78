/*
 * Writes a file under a temporary name and gives it its final name only once its content is
 * complete. CreateNamed makes the file, WriteAll fills it, and Commit flushes and renames it
 * within the same folder. A non-empty name_ means there is still a file to remove, which the
 * destructor does, so an abandoned or failed write cleans up after itself. The folder is held by
 * pointer and must outlive the object.
 */
#include "platform/folder_temp_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/folder.h"
#include "platform/posix/fd_io.h"
#include "platform/posix/folder_native.h"

namespace drevlin {

namespace posix {

std::error_code RenameAtNoReplace(int from, std::string_view name, int to, std::string_view toName) {
  const std::string source(name);
  const std::string target(toName);
  if (::renameat2(from, source.c_str(), to, target.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int error = errno;
  // Only these errors mean the flag is unsupported; others, such as EEXIST, are the answer itself.
  if (error != EINVAL && error != ENOSYS && error != ENOTSUP) return {error, std::generic_category()};
  // The file system cannot rename without replacing: a hard link fails on an
  // existing name just as well.
  if (::linkat(from, source.c_str(), to, target.c_str(), 0) != 0) return LastError();
  // Between the two calls the file has both names. If the old one cannot go, the new one is
  // withdrawn, so a failure leaves the source where it was.
  if (::unlinkat(from, source.c_str(), 0) != 0) {
    const auto unlinkError = LastError();
    ::unlinkat(to, target.c_str(), 0);
    return unlinkError;
  }
  return {};
}

}  // namespace posix

// O_EXCL makes a taken name fail instead of opening another's file.
Result<FolderTempFile> FolderTempFile::CreateNamed(const Folder& folder, std::string name,
                                                   std::optional<std::uint32_t> mode) {
  SystemHandle file(::openat(posix::FdOf(folder), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             static_cast<mode_t>(mode.value_or(0666))));
  if (!file.Valid()) return Error::System(posix::LastError(), Operation::kCreate, name);
  // Built before fchmod, so that the destructor removes the file if setting the mode fails.
  FolderTempFile temp(folder, std::move(file), std::move(name));
  // Exactly `mode`, whatever the umask took away.
  if (mode && ::fchmod(posix::FdOf(temp.file_), static_cast<mode_t>(*mode)) != 0) {
    return Error::System(posix::LastError(), Operation::kCreate, temp.name_);
  }
  return temp;
}

// The name is exchanged for an empty one because a moved-from string need not be empty, and a
// leftover name would make the source delete the file.
FolderTempFile::FolderTempFile(FolderTempFile&& other) noexcept
    : folder_(other.folder_),
      file_(std::move(other.file_)),
      name_(std::exchange(other.name_, std::string())),
      pin_(std::move(other.pin_)) {}

FolderTempFile::~FolderTempFile() { Discard(); }

void FolderTempFile::Discard() {
  file_.Close();
  if (!name_.empty()) ::unlinkat(posix::FdOf(*folder_), name_.c_str(), 0);
  name_.clear();
}

Status FolderTempFile::WriteAll(std::span<const std::uint8_t> bytes) {
  if (const auto error = posix::WriteAll(posix::FdOf(file_), bytes)) {
    return Error::System(error, Operation::kWrite, name_);
  }
  return {};
}

// Works once: success and failure both clear name_, and a further call gets bad_file_descriptor.
Status FolderTempFile::Commit(std::string_view finalName, bool replace) {
  if (name_.empty()) return Error::System(std::make_error_code(std::errc::bad_file_descriptor), Operation::kWrite);
  const int folder = posix::FdOf(*folder_);
  std::error_code error;
  // Flushed before the rename, so the final name does not lead to content that has not reached the
  // disk.
  if (::fsync(posix::FdOf(file_)) != 0) error = posix::LastError();
  if (!file_.Close() && !error) error = posix::LastError();
  Operation operation = Operation::kWrite;
  if (!error) {
    operation = Operation::kMove;
    if (replace) {
      const std::string target(finalName);
      if (::renameat(folder, name_.c_str(), folder, target.c_str()) != 0) error = posix::LastError();
    } else {
      error = posix::RenameAtNoReplace(folder, name_, folder, finalName);
    }
  }
  if (error) {
    Discard();
    return Error::System(error, operation, std::string(finalName));
  }
  // The old name is gone, so Discard must have nothing left to unlink.
  name_.clear();
  ::fsync(folder);
  return {};
}

}  // namespace drevlin
