#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/append_file.h"
#include "platform/checked_move.h"
#include "platform/error.h"
#include "platform/folder.h"
#include "platform/owner_check.h"
#include "scan/quarantine_manifest.h"
#include "scan/quarantine_note.h"

namespace drevlin {

inline constexpr std::string_view kQuarantineFolderName = "Virus-Quarantine";

// The quarantine folder: Virus-Quarantine in the user's home folder; nullopt
// when there is no home folder.
std::optional<std::string> QuarantineFolder();

// How opening the quarantine waits while another program holds it.
struct VaultWait {
  // Told once, at once, when another Drevlin is using the quarantine folder.
  std::function<void()> waiting;
  // Waiting ends, with nothing done, once this becomes true.
  const std::atomic<bool>* stop = nullptr;
  // Told each step of each restore or delete, for tests that end the
  // process there; empty otherwise.
  MoveSteps reached;
};

// The quarantine folder opened for one quarantine, listing or restore: held
// locked against any other program doing the same, its manifest read and
// what a crash left there settled.
class QuarantineVault {
 public:
  enum class Mode {
    kCreate,    // make the folder (0700) and an empty manifest when missing
    kExisting,  // both must be there
  };

  // The vault, or why not, the folder or file named: no home folder, the
  // folder cannot be made or opened, it or its manifest belongs to someone
  // else or others may write to it (who and its mode then in `refused`),
  // the manifest is a symbolic link, has other hard links or is missing,
  // or the wait for another holder was stopped
  // (kStoppedWhileBusy). Damaged lines of the manifest are left as they are
  // and reported by Notes(); the manifest is read a piece at a time.
  static Result<QuarantineVault> Open(Mode mode, const VaultWait& wait = {}, RefusedOwner* refused = nullptr);

  const std::string& Path() const { return path_; }
  const drevlin::Folder& Folder() const { return folder_; }
  const QuarantineManifest& Manifest() const { return manifest_; }
  // What the manifest's reader and the settling of a crash found: damaged
  // lines, moves cut short, stale temporary files.
  const std::vector<QuarantineNote>& Notes() const { return notes_; }
  // The manifest's whole path.
  std::string ManifestPath() const;

  // The journal, a line each and never rewritten. The intent reaches the
  // disk before it returns: no file moves unless it did. The other lines
  // reach it with the next intent or Flush().
  Status Intend(const QuarantineRecord& record);
  Status Record(QuarantineRecord record);
  Status Abandon(std::string_view stored);
  Status Restored(std::string_view stored, std::string_view to, std::int64_t time);
  // A restore or delete of a held file, announced like an intent: on the
  // disk before it returns, or, without `flush`, with the next Flush(),
  // which must come before it happens.
  Status IntendRelease(const ReleaseIntent& intent, bool flush = true);
  Status Deleted(std::string_view stored, std::int64_t time);
  // Puts every line written on the disk, and with `withFolder` the
  // folder's entries too.
  Status Flush(bool withFolder = true);

  // A name under which a file called `name` can be stored: the name itself
  // when free, else the first free "name.001", "name.002", ... (more digits
  // past 999), shortened at the end so that it fits the file system's limit
  // on names. Each base name's next number is remembered, so a run of many
  // equal names costs constant time per file, with no limit on their number.
  // A name that would look like one of the program's temporary files
  // (".drevlin-...", letter case aside) gets "_" in front first, so no
  // clean-up ever takes a stored file for one. The name is then counted as
  // taken.
  std::string FreeName(std::string_view name);

 private:
  QuarantineVault(std::string path, drevlin::Folder folder, QuarantineManifest manifest)
      : path_(std::move(path)), folder_(std::move(folder)), manifest_(std::move(manifest)) {}
  bool Taken(const std::string& name) const;
  Status Append(const std::string& line);
  void Settle(const std::vector<std::string>& names);
  void SettleIntent(const QuarantineRecord& intent);
  void SettleRelease(const ReleaseIntent& intent);

  std::string path_;
  drevlin::Folder folder_;
  QuarantineManifest manifest_;
  std::optional<AppendFile> journal_;
  bool unflushed_ = false;
  std::vector<QuarantineNote> notes_;
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, std::uint64_t> nextNumber_;
};

// `name` cut to at most `limit` bytes, never inside a UTF-8 sequence of a
// name that is valid UTF-8.
std::string ShortenedName(std::string_view name, std::size_t limit);

}  // namespace drevlin
