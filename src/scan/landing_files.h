#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_identity.h"
#include "platform/folder.h"

namespace drevlin {

// How long a landed file's size must hold still before it is rated: a
// download that pauses less than this is not taken half done.
inline constexpr std::chrono::milliseconds kSettleTime{2000};

// How many files handed on are remembered (about 100 bytes each), so that
// the same content seen again is not rated twice.
inline constexpr std::size_t kRememberHanded = 16384;

// Whether `name` (a file's last name) is one a browser or download tool
// writes into while a download is still coming; the finished file is
// renamed away from it.
bool IsPartialDownload(std::string_view name);

// What a look at a landed file finds of it: which file it is, its size
// and when its content last changed.
struct LandingState {
  FileIdentity identity;
  std::int64_t modified = 0;
  friend bool operator==(const LandingState&, const LandingState&) = default;
};

// Looks at a landed file: nothing when it is gone or is no regular file (a
// folder, a link, a device).
class LandingLook {
 public:
  virtual ~LandingLook() = default;
  virtual std::optional<LandingState> Look(const std::string& path) = 0;
};

// Looks below a watched folder, never through a link. The folder of the
// last look is kept open for the next, since a burst lands folder by
// folder, until Forget(): a folder renamed meanwhile would be looked in
// under its old name.
class FolderLook final : public LandingLook {
 public:
  explicit FolderLook(const Folder& root) : root_(root) {}
  std::optional<LandingState> Look(const std::string& path) override;
  void Forget() { held_.reset(); }

 private:
  const Folder& root_;
  std::string heldPath_;
  std::optional<Folder> held_;
};

// The contents handed on lately, known by the file (device and number),
// its size and its time of change, whatever its name. The oldest are
// forgotten past `capacity`, so memory does not grow with the files.
class HandedFiles {
 public:
  explicit HandedFiles(std::size_t capacity = kRememberHanded) : capacity_(capacity) {}
  // Whether that very content was handed on.
  bool Holds(const LandingState& state) const;
  void Remember(const LandingState& state);
  std::size_t Size() const { return stamps_.size(); }

 private:
  struct Stamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
  };
  struct FileHash {
    std::size_t operator()(const FileIdentity& id) const noexcept;
  };
  static FileIdentity FileOf(const LandingState& state);

  std::size_t capacity_;
  std::unordered_map<FileIdentity, Stamp, FileHash> stamps_;  // size 0 in the key
  std::deque<FileIdentity> order_;                            // oldest first
};

// The files that landed and wait for their size to hold still. Time is
// given, never read, so a test drives it; it must not run backwards. Each
// landing is handed on once: notices of one file while it waits are one,
// and a notice of content already handed on (the same file, size and time
// of change, under any name) is none, so a folder walked again after lost
// notices, or renamed inside the tree, says only what changed.
class LandingFiles {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LandingFiles(LandingLook& look, std::size_t remember = kRememberHanded)
      : look_(look), handed_(remember) {}

  // The file `path` was written, renamed into place or found at `now`.
  // A partial download is passed over until it is renamed.
  void Noticed(const std::string& path, Clock::time_point now);
  // The files whose identity, size and time of change held still for
  // kSettleTime by `now`, each once, in the order they came to rest; they
  // leave the queue. A file gone meanwhile leaves it unsaid.
  std::vector<std::string> Settled(Clock::time_point now);
  // When Settled() next has a file to look at; empty while none waits.
  std::optional<Clock::time_point> NextCheck() const;
  std::size_t Waiting() const { return waiting_.size(); }

 private:
  struct Seen {
    LandingState state;
    Clock::time_point since;  // when it was last seen to change (or noticed)
  };

  void Wait(const std::string& path, const LandingState& state, Clock::time_point now);
  // Drops queue entries whose file waits no longer or waits since later.
  void DropStale();
  bool Stale(const std::pair<Clock::time_point, std::string>& due) const;

  LandingLook& look_;
  std::unordered_map<std::string, Seen> waiting_;
  // (since, path) of each wait begun, oldest first; an entry whose file
  // began waiting again later is stale and passed over.
  std::deque<std::pair<Clock::time_point, std::string>> due_;
  HandedFiles handed_;
};

}  // namespace drevlin
