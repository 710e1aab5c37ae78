#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace drevlin {

class OpenedFolder;

// A file put whole into an open folder under `name`: the bytes go to a
// fresh temporary file in that very folder, reached through its handle and
// never by its path again, and Commit() flushes it and renames it over
// `name` in the same folder. So whatever becomes of the folder's path
// meanwhile (renamed, swapped for a link), nothing lands outside the folder
// that was opened; an entry `name` that is a link is replaced, never
// followed; and a reader sees the old file or the new one, never a mix.
// Removed again unless Commit() succeeded. The folder must outlive it.
class ReplacingFile {
 public:
  // The new file is made with mode 0666 less the umask.
  static std::optional<ReplacingFile> Create(const OpenedFolder& folder, std::string_view name,
                                             std::error_code& error);

  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // Appends all of `bytes`; the first error is kept and returned again by
  // Commit(), which then leaves `name` as it was.
  std::error_code Write(std::span<const std::uint8_t> bytes);

  std::error_code Commit();

 private:
  ReplacingFile(const OpenedFolder& folder, int fd, std::string tempName, std::string_view name)
      : folder_(&folder), fd_(fd), tempName_(std::move(tempName)), name_(name) {}
  void Discard();

  const OpenedFolder* folder_;
  int fd_ = -1;
  std::string tempName_;  // empty once committed or removed
  std::string name_;
  std::error_code failed_;
  // Held from Create() to Commit() where the system pins a folder only
  // through a handle of its own (-1 elsewhere).
  int pin_ = -1;
};

}  // namespace drevlin
