#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/error.h"
#include "rating/verdict.h"
#include "scan/entry_path.h"
#include "scan/rate_entry.h"
#include "scan/rating_pool.h"
#include "scan/scan_summary.h"

namespace drevlin {

class BlockReader;
class Folder;
class ScanSink;
class WorkBuffer;

// What happens to each regular file a scan meets, whoever meets it: it is
// opened safely (typed and sized first, only a regular file in the size
// window opened), rated, and settled into the sink in its turn: started,
// listed or recorded unreadable, counted.
//
// Fed by a walk, the pipeline keeps the walk's order whatever rates the
// files: with workers, files handed over with a folder handle they may keep
// are rated on other threads while the walk goes on, and every step (the
// walk's notes included) reaches the sink in the order it was fed, on the
// feeder's thread. Not thread-safe: one feeder.
class FilePipeline {
 public:
  // Rates with `buffer` on the feeder's thread, and with up to `workers`
  // threads more (none: every file on the feeder's), by `rules` (archives,
  // the allow-list). When a file cannot be opened for want of a descriptor,
  // `makeRoom` is asked to let go of whatever the feeder can open again
  // later, and the file is tried again.
  FilePipeline(ScanSink& sink, WorkBuffer& buffer, int workers, EntryRules rules = {},
               std::function<void()> makeRoom = {});
  FilePipeline(const FilePipeline&) = delete;
  FilePipeline& operator=(const FilePipeline&) = delete;

  // Whether other threads rate: only then is a file worth handing over with
  // a folder of its own.
  bool HasWorkers() const { return pool_.has_value(); }

  // The regular file `path.Name()` of `folder`, which the pipeline keeps
  // until the file is rated; rated by a worker, settled in its turn.
  void Hand(EntryPath path, std::shared_ptr<const Folder> folder);
  // The regular file `path.Name()` of `folder`, which stays open only for
  // this call: everything fed before it is settled, then it is rated here.
  void RateHere(EntryPath path, const Folder& folder);
  // An entry counted as a file scanned but never opened (no regular file,
  // a link that leads nowhere); with `unreadable`, one whose type could
  // not be told, recorded with that reason.
  void Count(EntryPath path, std::optional<Error> unreadable = std::nullopt);
  // The feeder's own notes, in their turn after the files fed before them.
  void Unreadable(UnreadableEntry entry);
  void Excluded(std::string path, bool folder);
  void FolderWalked();
  // Settles everything fed so far.
  void Drain();

 private:
  void Settle(RatingStep& step, const Folder* here);
  void Note(std::function<void()> report);

  void RateStep(RatingStep& step, const Folder& folder, WorkBuffer& buffer, const std::string& path) const;

  ScanSink& sink_;
  WorkBuffer& buffer_;
  const EntryRules rules_;
  const std::function<bool()> goingOn_;
  std::function<void()> makeRoom_;
  std::string settlePath_;  // the whole path of the file being settled
  // The workers, when there are any; last, so they stop before anything
  // they report to goes.
  std::optional<RatingPool> pool_;
};

// Rates the file at `path` (opened as the walk opens its files, by
// `rules`) and settles it into `sink`, with no walk: a file named on the
// command line, or one that landed in a watched folder. Returns what the
// rating found; when it is kCannotOpen, `why` says why.
EntryRating SettleFile(const std::string& path, WorkBuffer& buffer, ScanSink& sink, const EntryRules& rules = {});

// The same for a file handed over open: `size` bytes read from `bytes`,
// named `path`. It has no attribute word of its own unless `attributes`
// gives one; what is listed names no file on the disk (an empty identity).
Verdict SettleFile(const EntryPath& path, BlockReader& bytes, std::uint64_t size, WorkBuffer& buffer, ScanSink& sink,
                   const std::function<std::uint32_t()>& attributes = {}, Error* why = nullptr);

}  // namespace drevlin
