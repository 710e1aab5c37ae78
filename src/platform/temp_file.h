#pragma once

#include <cstdint>

#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace drevlin {

// A new file under a free temporary name in a given folder, to be filled and
// then renamed into place in one step, so that nobody ever sees half a file
// under the final name. Removed again unless Commit() succeeded.
class TempFile {
 public:
  // Creates "<folder>/.<stem>.<random>" exclusively (never following or
  // reusing an existing entry) with `mode` less the umask.
  static std::optional<TempFile> Create(const std::string& folder, std::string_view stem, std::uint32_t mode,
                                        std::error_code& error);

  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  int Descriptor() const { return fd_; }
  const std::string& Path() const { return path_; }

  // Writes all of `bytes`, retrying short writes.
  std::error_code WriteAll(std::span<const std::uint8_t> bytes);

  // Flushes the data to disk, closes the file and renames it to `finalPath`
  // (in the same folder). With `replace` an entry of that name is replaced,
  // and never followed if it is a link; without it an existing entry makes the
  // commit fail with EEXIST. On failure the temporary file is removed.
  std::error_code Commit(const std::string& finalPath, bool replace);

 private:
  TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  void Discard();
  int fd_ = -1;
  std::string path_;
};

// The folder part of `path` ("." when it has none), for placing a temporary
// file beside it.
std::string FolderOf(const std::string& path);

// Flushes a folder's entries, so that a rename into it survives a crash.
// Best effort: a failure is ignored.
void SyncFolder(const std::string& folder);

}  // namespace drevlin
