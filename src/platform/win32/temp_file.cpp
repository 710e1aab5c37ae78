#include "platform/temp_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/move_file.h"
#include "platform/path_separator.h"
#include "platform/temp_name.h"
#include "platform/win32/long_path.h"
#include "platform/win32/system_error.h"

namespace drevlin {

namespace {

std::error_code CrtError(int error) { return {error, std::generic_category()}; }

}  // namespace

std::string FolderOf(const std::string& path) {
  // Windows takes '/' as a separator too.
  const auto slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return std::string(1, kPathSeparator);
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);  // a drive's root keeps its separator
  return path.substr(0, slash);
}

// Folder entries are made durable by the write-through renames themselves.
void SyncFolder(const std::string& /*folder*/) {}

std::optional<TempFile> TempFile::Create(const std::string& folder, std::string_view stem, std::uint32_t /*mode*/,
                                         std::error_code& error) {
  const std::string prefix = WithTrailingSeparator(folder.empty() ? std::string(".") : folder);
  TempNames names;
  for (int attempt = 0; attempt < TempNames::kAttempts; ++attempt) {
    std::string path = prefix + names.Next(stem);
    // Exclusive creation: an existing entry, a link included, is never opened.
    const int fd = ::_wopen(win32::LongPath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      error.clear();
      return TempFile(fd, std::move(path));
    }
    if (errno != EEXIST) {
      error = CrtError(errno);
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
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
  if (!path_.empty()) ::DeleteFileW(win32::LongPath(path_).c_str());
  path_.clear();
}

std::error_code TempFile::WriteAll(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    const int n = ::_write(fd_, bytes.data() + done, chunk);
    if (n < 0) return CrtError(errno);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::error_code TempFile::Commit(const std::string& finalPath, bool replace) {
  if (path_.empty()) return std::make_error_code(std::errc::bad_file_descriptor);
  if (::_commit(fd_) != 0) {
    const auto error = CrtError(errno);
    Discard();
    return error;
  }
  const int closed = ::_close(fd_);
  fd_ = -1;
  if (closed != 0) {
    const auto error = CrtError(errno);
    Discard();
    return error;
  }
  std::error_code error;
  if (replace) {
    // Replaces the entry itself: a link of that name is swapped out, its
    // target is never opened.
    if (!::MoveFileExW(win32::LongPath(path_).c_str(), win32::LongPath(finalPath).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      error = win32::LastErrorCode();
      // A folder in the way is refused as "access denied"; say what POSIX
      // says, so the log's failure names the real reason.
      const DWORD attributes = ::GetFileAttributesW(win32::LongPath(finalPath).c_str());
      if (error == std::errc::permission_denied && attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        error = std::make_error_code(std::errc::is_a_directory);
      }
    }
  } else {
    error = RenameNoReplace(path_, finalPath);
  }
  if (error) {
    Discard();
    return error;
  }
  path_.clear();
  return {};
}

}  // namespace drevlin
