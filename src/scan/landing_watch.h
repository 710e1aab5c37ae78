#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/folder.h"
#include "platform/folder_watch.h"
#include "platform/watch_stop.h"
#include "scan/entry_path.h"
#include "scan/landing_files.h"
#include "scan/rate_entry.h"

namespace drevlin {

class Exclusions;
class ScanSink;
class WorkBuffer;

// How the files that land are rated: as a scan rates them (archives, the
// allow-list), in up to `jobs` threads, leaving alone what the user's
// exclusions name (relative to each watched folder) and whatever lies in
// one of `skipFolders` (the quarantine folder).
struct LandingRules {
  EntryRules rating;
  int jobs = 1;
  std::shared_ptr<const Exclusions> exclusions;
  std::vector<FolderId> skipFolders;
};

// What a watch says besides the files it rates, on the thread that runs it.
class WatchReport {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~WatchReport() = default;
  // Something below the watched folder `watched` cannot be watched (the
  // error names it and why); the watch goes on.
  virtual void Trouble(const std::string& /*watched*/, const Error& /*error*/) {}
  // Notices of changes below `path` (its whole path) were lost: the folder
  // is walked again for what changed.
  virtual void Rescanning(const std::string& /*path*/) {}
  // The watch of `watched` cannot go on (the folder was removed, say).
  virtual void Ended(const std::string& /*watched*/, const Error& /*error*/) {}
  // Before each batch of files is rated: the front end may change the
  // rules (SetRules), the user's lists read again, say.
  virtual void BeforeBatch() {}
  // After each batch of files rated, and once the time it last returned has
  // come: the front end's turn with what was rated (moving it). Returns
  // when it wants its turn again with no file rated; empty: not before the
  // next batch.
  virtual std::optional<Clock::time_point> AfterBatch(Clock::time_point /*now*/) { return std::nullopt; }
};

// Rates the files that land below watched folders, through the same
// pipeline as a scan, into a sink: each once it has settled (LandingFiles),
// in batches, so a burst is rated at a scan's pace. Folders whose notices
// were lost are walked again, and only what changed is rated again.
//
// Run() gives each watch a thread of its own that sleeps on its notices,
// and rates on the caller's thread; nothing wakes while nothing lands. The
// same steps can be driven one by one (Take, RateSettled) on a clock the
// caller gives.
class LandingWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes over `watches`, all ended by `stop`, which must outlive this.
  LandingWatch(std::vector<FolderWatch> watches, LandingRules rules, const WatchStop& stop);
  LandingWatch(const LandingWatch&) = delete;
  LandingWatch& operator=(const LandingWatch&) = delete;
  ~LandingWatch();

  std::size_t Count() const { return trees_.size(); }
  // Rates what settles from now on by `rules` (the user's lists read again).
  void SetRules(LandingRules rules) { rules_ = std::move(rules); }
  // The watched folder `index` as the user named it.
  const std::string& Path(std::size_t index) const;

  // Takes what the watch of folder `index` has to say, waiting at most
  // `timeout` (no limit when empty), as Run's thread for it does: false
  // once its stop is requested, an error when it cannot go on.
  Result<bool> Listen(std::size_t index, std::optional<std::chrono::milliseconds> timeout, Clock::time_point now,
                      WatchReport& report);
  // What the watch of folder `index` said, noticed at `now`.
  void Take(std::size_t index, std::vector<WatchEvent>& events, Clock::time_point now, WatchReport& report);
  // Rates every file settled by `now` into `sink` (`buffer` is this
  // thread's), until the sink says to stop; how many were handed on.
  std::size_t RateSettled(Clock::time_point now, WorkBuffer& buffer, ScanSink& sink);
  // When a file next falls due; empty while none waits.
  std::optional<Clock::time_point> NextCheck() const;

  // Watches and rates until the stop is requested (or the sink says to
  // stop, which requests it) or no watch can go on.
  void Run(WorkBuffer& buffer, ScanSink& sink, WatchReport& report);

 private:
  struct Tree;
  class BatchFolders;

  void Walk(Tree& tree, const std::string& relative, Clock::time_point now, WatchReport& report);
  bool Excluded(const std::string& relative, bool folder) const;
  // Whether `folder`, met under `name`, is left alone: a quarantine folder,
  // the user's own (by identity) or another's (by its name and manifest),
  // whose stored files must never be rated or moved again.
  bool Skipped(const Folder& folder, std::string_view name) const;
  int WorkersFor(std::size_t files) const;

  LandingRules rules_;
  const WatchStop& stop_;
  std::vector<std::unique_ptr<Tree>> trees_;
};

}  // namespace drevlin
