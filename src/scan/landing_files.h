#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "platform/folder.h"

namespace drevlin {

// How long a landed file's size must hold still before it is rated: a
// download that pauses less than this is not taken half done.
inline constexpr std::chrono::milliseconds kSettleTime{2000};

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

// Looks below a watched folder, never through a link.
class FolderLook final : public LandingLook {
 public:
  explicit FolderLook(const Folder& root) : root_(root) {}
  std::optional<LandingState> Look(const std::string& path) override;

 private:
  const Folder& root_;
};

// The files that landed and wait for their size to hold still. Time is
// given, never read, so a test drives it. Each landing is handed on once:
// notices of one file while it waits are one, and a notice of the very
// file just handed on, unchanged, is none.
class LandingFiles {
 public:
  using Clock = std::chrono::steady_clock;

  explicit LandingFiles(LandingLook& look) : look_(look) {}

  // The file `path` was written, renamed into place or found at `now`.
  // A partial download is passed over until it is renamed.
  void Noticed(const std::string& path, Clock::time_point now);
  // The files whose identity, size and time of change held still for kSettleTime by
  // `now`, each once; they leave the queue. A file gone meanwhile leaves
  // it unsaid.
  std::vector<std::string> Settled(Clock::time_point now);
  // When Settled() next has a file to look at; empty while none waits.
  std::optional<Clock::time_point> NextCheck() const;
  std::size_t Waiting() const { return waiting_.size(); }

 private:
  struct Seen {
    LandingState state;
    Clock::time_point since;  // when it was last seen to change (or noticed)
  };

  LandingLook& look_;
  std::map<std::string, Seen> waiting_;
  // What was handed on lately, so that a late second notice of the same
  // landing (a folder's walk and its file's own notice) is not a second
  // landing. Kept only a short while: memory does not grow with the files.
  std::map<std::string, Seen> handed_;
};

}  // namespace drevlin
