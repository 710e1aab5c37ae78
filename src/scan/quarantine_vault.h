#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "platform/folder_handle.h"
#include "scan/quarantine_manifest.h"

namespace drevlin {

inline constexpr std::string_view kQuarantineFolderName = "Virus-Quarantine";

// The quarantine folder: Virus-Quarantine in the user's home folder; nullopt
// when there is no home folder.
std::optional<std::string> QuarantineFolder();

// The quarantine folder opened for one quarantine or restore: held locked
// against any other program doing the same, its manifest read.
class QuarantineVault {
 public:
  enum class Mode {
    kCreate,    // make the folder (0700) and an empty manifest when missing
    kExisting,  // both must be there
  };

  // nullopt with `error` saying why, in a sentence naming the folder: no
  // home folder, the folder cannot be made or opened, or its manifest is
  // missing or damaged (a damaged manifest is never rewritten).
  static std::optional<QuarantineVault> Open(Mode mode, std::string& error);

  const std::string& Path() const { return path_; }
  const FolderHandle& Folder() const { return folder_; }
  QuarantineManifest& Manifest() { return manifest_; }

  // A name under which a file called `name` can be stored: the name itself
  // when free, else the first free "name.001", "name.002", ... (more digits
  // past 999), shortened at the end so that it fits the file system's limit
  // on names. Each base name's next number is remembered, so a run of many
  // equal names costs constant time per file, with no limit on their number.
  // The name is then counted as taken.
  std::string FreeName(std::string_view name);

  // Writes the manifest (temporary file, flush, rename) when lines were added.
  std::error_code Commit();
  // Whether the lines added since the last commit are worth a commit now:
  // once they reach an eighth of what is written. A file's record is then
  // safe soon after its move, while writing the manifest whole each time
  // still costs constant time per record, however long it grows.
  bool CommitDue() const {
    const std::size_t added = manifest_.Bytes().size() - committedSize_;
    return added > 0 && added * 8 >= committedSize_;
  }

 private:
  QuarantineVault(std::string path, FolderHandle folder, QuarantineManifest manifest)
      : path_(std::move(path)), folder_(std::move(folder)), manifest_(std::move(manifest)) {}
  bool Taken(const std::string& name) const;

  std::string path_;
  FolderHandle folder_;
  QuarantineManifest manifest_;
  std::size_t committedSize_ = 0;
  bool listed_ = false;
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, std::uint64_t> nextNumber_;
};

// `name` cut to at most `limit` bytes, never inside a UTF-8 sequence of a
// name that is valid UTF-8.
std::string ShortenedName(std::string_view name, std::size_t limit);

}  // namespace drevlin
