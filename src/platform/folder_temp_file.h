#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace drevlin {

class FolderHandle;

// The stems of the temporary files made in a folder: a copy on its way in
// (a move across file systems or a restore) and a file written whole. A
// crash can leave them behind; whoever cleans up knows them by these.
inline constexpr std::string_view kCopyTempStem = "drevlin-copy";
inline constexpr std::string_view kRestoreTempStem = "drevlin-restore";
inline constexpr std::string_view kWriteTempStem = "drevlin-write";

// A new file under a free hidden temporary name inside an open folder, to be
// filled and then renamed into place, so no one ever sees half a file under
// the final name. Removed again unless Commit() succeeded; the folder must
// outlive it.
class FolderTempFile {
 public:
  // Creates ".<stem>.<random>" exclusively with exactly `mode`.
  static std::optional<FolderTempFile> Create(const FolderHandle& folder, std::string_view stem, std::uint32_t mode,
                                              std::error_code& error);

  FolderTempFile(FolderTempFile&& other) noexcept;
  FolderTempFile& operator=(FolderTempFile&&) = delete;
  FolderTempFile(const FolderTempFile&) = delete;
  FolderTempFile& operator=(const FolderTempFile&) = delete;
  ~FolderTempFile();

  int Descriptor() const { return fd_; }

  std::error_code WriteAll(std::span<const std::uint8_t> bytes);

  // Flushes the data, closes the file and renames it to `finalName` in the
  // same folder. With `replace` an entry of that name is replaced (never
  // followed); without it an existing entry fails with EEXIST. On failure
  // the temporary file is removed.
  std::error_code Commit(std::string_view finalName, bool replace);

 private:
  FolderTempFile(int folder, int fd, std::string name) : folder_(folder), fd_(fd), name_(std::move(name)) {}
  void Discard();
  int folder_ = -1;
  int fd_ = -1;
  std::string name_;
#ifdef _WIN32
  // The folder's `\\?\` path ending in '\' (Windows renames by path).
  std::wstring folderPath_;
#endif
};

// Renames `name` in folder `from` to `toName` in folder `to` (descriptors),
// failing with EEXIST rather than replacing anything; where the file system
// cannot rename without replacing, a hard link and an unlink do the same.
std::error_code RenameAtNoReplace(int from, std::string_view name, int to, std::string_view toName);

}  // namespace drevlin
