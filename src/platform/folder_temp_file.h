#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/system_handle.h"

namespace drevlin {

class Folder;

// The stems of the temporary files made in a folder: a copy on its way in
// (a move across file systems or a restore) and a file written whole. A
// crash can leave them behind; whoever cleans up knows them by these.
inline constexpr std::string_view kCopyTempStem = "drevlin-copy";
inline constexpr std::string_view kRestoreTempStem = "drevlin-restore";
inline constexpr std::string_view kWriteTempStem = "drevlin-write";

// A new file under a free hidden temporary name inside an open folder, to be
// filled and then renamed into place (Commit), so no one ever sees half a
// file under the final name. The file is reached through the folder's
// handle, never by the folder's path again: whatever becomes of that path
// meanwhile (renamed, swapped for a link), nothing lands outside the folder
// that was opened, and an entry of the final name that is a link is
// replaced, never followed. Removed again unless Commit() succeeded; the
// folder must outlive it.
class FolderTempFile {
 public:
  // Creates ".<stem>.<random>" exclusively, with exactly `mode`, or without
  // one with 0666 less the umask, as any new file.
  static Result<FolderTempFile> Create(const Folder& folder, std::string_view stem,
                                       std::optional<std::uint32_t> mode = std::nullopt);
  // The same under the given `name` (chosen beforehand, so a journal can
  // name it): EEXIST when there is an entry of that name.
  static Result<FolderTempFile> CreateNamed(const Folder& folder, std::string name,
                                            std::optional<std::uint32_t> mode = std::nullopt);

  FolderTempFile(FolderTempFile&& other) noexcept;
  FolderTempFile& operator=(FolderTempFile&&) = delete;
  FolderTempFile(const FolderTempFile&) = delete;
  FolderTempFile& operator=(const FolderTempFile&) = delete;
  ~FolderTempFile();

  // The open file, for the system's own calls on it.
  const SystemHandle& Handle() const { return file_; }

  Status WriteAll(std::span<const std::uint8_t> bytes);

  // Flushes the data, closes the file and renames it to `finalName` in the
  // same folder, which is then flushed too. With `replace` an entry of that
  // name is replaced (never followed); without it an existing entry fails
  // with EEXIST. On failure the temporary file is removed.
  Status Commit(std::string_view finalName, bool replace);

 private:
  FolderTempFile(const Folder& folder, SystemHandle file, std::string name)
      : folder_(&folder), file_(std::move(file)), name_(std::move(name)) {}
  void Discard();
  const Folder* folder_;
  SystemHandle file_;
  std::string name_;  // empty once committed or removed
  // Held from Create() to Commit() where the system pins a folder only
  // through a handle of its own and the folder was not opened pinned.
  SystemHandle pin_;
};

}  // namespace drevlin
