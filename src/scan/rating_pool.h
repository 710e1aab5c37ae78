#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/file_identity.h"
#include "rating/verdict.h"
#include "scan/entry_path.h"
#include "scan/rate_entry.h"

namespace drevlin {

class Folder;
class WorkBuffer;

// One step of a scan as it is settled in its turn: a file to rate (with the
// folder it is opened in), an entry counted but not rated, or a note of the
// feeder's that must be reported in its turn.
struct RatingStep {
  EntryPath path;
  std::shared_ptr<const Folder> folder;  // set when a worker may rate the file
  bool rate = false;                     // a regular file: rated
  std::optional<Error> typeError;        // what it leads to could not be told
  std::function<void()> report;          // a note, not a file
  // Filled by whoever rated it.
  EntryRating rating;
  bool rated = false;  // false: to be rated (again) in its turn

  bool ForWorkers() const { return rate && folder; }
};

// Rates files on worker threads, each with its own buffer, while the feeder
// goes on, and hands the steps back to the feeder's thread in the order they
// were pushed, so everything settled happens in the same order as with no
// workers at all. Steps travel in batches, so the threads meet once per
// batch, not once per file; the feeder, before it waits for a batch, calls
// every idle worker to take what is left of it, so a batch of archives is
// read by as many workers as are free, not by the one that came first.
class RatingPool {
 public:
  // Rates one step's file with a buffer (all zero on entry) and the whole
  // path of the file; any thread.
  using RateOne = std::function<void(RatingStep& step, WorkBuffer& buffer, const std::string& path)>;

  // `rate` rates a step's file on whichever thread takes it; `settle` runs
  // on the feeder's thread, once per step, in order; `own` is the feeder's
  // buffer, which rates files when the feeder would only wait. Starts up
  // to `workers` threads, fewer when no more buffers or threads can be had.
  RatingPool(int workers, WorkBuffer& own, RateOne rate, std::function<void(RatingStep&)> settle);
  RatingPool(const RatingPool&) = delete;
  RatingPool& operator=(const RatingPool&) = delete;
  ~RatingPool();

  bool HasWorkers() const { return !threads_.empty(); }

  // Adds a step to the batch being filled; a full batch goes to the workers.
  void Push(RatingStep step);
  // Settles every step pushed so far, waiting for the workers.
  void Drain();

 private:
  // Handed over, its steps are taken one at a time by the threads that
  // joined it: a thread joins under the mutex while the batch waits, then
  // takes steps through `next` alone. Mostly one thread takes a whole batch
  // of small files; a batch of archives is shared by every idle one.
  struct Batch {
    std::vector<RatingStep> steps;
    std::atomic<std::size_t> next{0};  // the first step no thread has taken
    std::size_t joined = 0;            // under the mutex: threads taking its steps
    bool rated = false;                // under the mutex: every step taken and rated
  };

  void Hand();
  bool FrontRated();
  void SettleFront();
  bool RateWaiting();
  Batch* JoinLocked();
  void RateJoined(Batch& batch, WorkBuffer& buffer, std::string& path);
  void Work(WorkBuffer& buffer);

  WorkBuffer& own_;
  std::string ownPath_;  // the whole path of the file the feeder's thread rates
  RateOne rate_;
  std::function<void(RatingStep&)> settle_;
  std::size_t capacity_ = 0;
  // The feeder's thread alone: the batch being filled, and the batches
  // handed over, oldest first.
  std::vector<RatingStep> filling_;
  std::deque<std::unique_ptr<Batch>> inFlight_;
  // Shared with the workers.
  std::mutex mutex_;
  std::condition_variable toRate_;
  std::condition_variable rated_;
  std::deque<Batch*> waiting_;  // handed over, with steps no thread may have taken yet
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace drevlin
