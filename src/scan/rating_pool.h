#pragma once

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
// batch, not once per file.
class RatingPool {
 public:
  // Rates one step's file with a buffer (all zero on entry) and the whole
  // path of the file; any thread.
  using RateOne = std::function<void(RatingStep& step, WorkBuffer& buffer, const std::string& path)>;

  // `rate` rates a step's file on whichever thread takes it; `settle` runs
  // on the feeder's thread, once per step, in order; `own` is the feeder's
  // buffer, which rates a batch when the feeder would only wait. Starts up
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
  struct Batch {
    std::vector<RatingStep> steps;
    bool rated = false;  // under the mutex once handed over
  };

  void Hand();
  bool FrontRated();
  void SettleFront();
  bool RateWaiting();
  void Rate(Batch& batch, WorkBuffer& buffer, std::string& path);
  void Work(WorkBuffer& buffer);

  WorkBuffer& own_;
  std::string ownPath_;  // the whole path of the file the feeder's thread rates
  RateOne rate_;
  std::function<void(RatingStep&)> settle_;
  std::size_t capacity_ = 0;
  // The feeder's thread alone: the batch being filled, and the batches
  // handed over, oldest first.
  Batch filling_;
  std::deque<std::unique_ptr<Batch>> inFlight_;
  // Shared with the workers.
  std::mutex mutex_;
  std::condition_variable toRate_;
  std::condition_variable rated_;
  std::deque<Batch*> waiting_;  // handed over, not yet taken by a worker
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace drevlin
