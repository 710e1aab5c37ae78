#include "scan/walk_folder.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/path_separator.h"
#include "platform/read_only_file.h"
#include "scan/rate_file.h"
#include "rating/work_buffer.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"

namespace drevlin {

namespace {

class WalkErrorCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "walk"; }
  std::string message(int) const override { return "moved or replaced during the scan"; }
};

bool OutOfDescriptors(const std::error_code& error) {
  return error == std::errc::too_many_files_open || error == std::errc::too_many_files_open_in_system;
}

// A link whose target cannot be reached leads nowhere: there is nothing
// behind it to read, so nothing is hidden.
bool LeadsNowhere(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::too_many_symbolic_link_levels ||
         error == std::errc::not_a_directory;
}

// One folder on the walk's way down.
struct Frame {
  OpenedFolder handle;  // closed while over the budget; opened again when needed
  FolderId id;
  std::string name;        // its name in the folder above; empty for the scanned folder
  std::size_t pathLength;  // the walk's path up to and including this folder's separator
  bool reachedByName;      // no link between the scanned folder and this one
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
  bool done = false;  // stopped, or the rest cannot be reached
  std::shared_ptr<const OpenedFolder> shared;  // its handle for the workers, made when first needed
};

// One entry of the walk as it is settled: a file to rate (with the folder
// it is opened in), or a step of the walk that must be reported in its turn.
struct Step {
  std::string path;
  std::string name;
  std::shared_ptr<const OpenedFolder> folder;  // set when a worker rates the file
  bool rate = false;                           // a regular file: rated
  std::error_code typeError;                   // what it leads to could not be told
  std::function<void()> report;                // a step of the walk, not a file
  // Filled by the worker.
  Verdict verdict;
  FileIdentity file;
  OpenRefusal why;
  bool rated = false;

  bool ForWorkers() const { return rate && folder; }
};

// Rates files on worker threads, each with its own buffer, while the walk
// goes on, and hands the steps back to the walk's thread in the order they
// were met, so everything the session and the observer see happens in the
// same order as with no workers at all. Steps travel in batches, so the
// threads meet once per batch, not once per file.
class RatingPool {
 public:
  // `settle` runs on the walk's thread, once per step, in order; `own` is
  // the walk's buffer, which rates a batch when the walk would only wait.
  RatingPool(int workers, WorkBuffer& own, std::function<void(Step&)> settle)
      : own_(own), settle_(std::move(settle)) {
    for (int i = 0; i < workers; ++i) {
      auto buffer = WorkBuffer::Allocate();
      if (!buffer) break;  // fewer workers, or none: the walk rates in its own thread
      try {
        threads_.emplace_back([this, b = std::move(buffer)] { Work(*b); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the same
      }
    }
    capacity_ = threads_.size() * kBatchesPerWorker;
  }
  RatingPool(const RatingPool&) = delete;
  RatingPool& operator=(const RatingPool&) = delete;
  ~RatingPool() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    toRate_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  bool HasWorkers() const { return !threads_.empty(); }

  // Adds a step to the batch being filled; a full batch goes to the workers.
  void Push(Step step) {
    filling_.steps.push_back(std::move(step));
    if (filling_.steps.size() >= kBatchSize) Hand();
  }

  // Settles every step pushed so far, waiting for the workers.
  void Drain() {
    Hand();
    while (!inFlight_.empty()) SettleFront();
  }

 private:
  // Steps a batch holds: enough that handing one over costs little per
  // file, few enough that the workers start early and a stop comes soon.
  static constexpr std::size_t kBatchSize = 16;
  // One batch in a worker's hands and one waiting: enough to keep it busy,
  // and what a stop still rates stays small (the files in hand).
  static constexpr std::size_t kBatchesPerWorker = 2;

  struct Batch {
    std::vector<Step> steps;
    bool rated = false;  // under the mutex once handed over
  };

  // Hands the batch being filled to the workers (or marks it rated when it
  // holds no file for them), first making room, then settles what is ready.
  void Hand() {
    if (filling_.steps.empty()) return;
    // With every batch handed over, the walk lends a hand rather than wait:
    // the oldest batch no worker has taken yet is rated here.
    while (inFlight_.size() >= capacity_) {
      if (FrontRated() || !RateWaiting()) SettleFront();
    }
    auto batch = std::make_unique<Batch>(std::move(filling_));
    filling_ = Batch{};
    const bool toRate = std::any_of(batch->steps.begin(), batch->steps.end(),
                                    [](const Step& step) { return step.ForWorkers(); });
    batch->rated = !toRate;
    if (toRate) {
      std::lock_guard lock(mutex_);
      waiting_.push_back(batch.get());
    }
    inFlight_.push_back(std::move(batch));
    if (toRate) toRate_.notify_one();
    while (!inFlight_.empty() && FrontRated()) SettleFront();
  }

  bool FrontRated() {
    std::lock_guard lock(mutex_);
    return inFlight_.front()->rated;
  }

  // Waits for the oldest batch and settles its steps in order.
  void SettleFront() {
    Batch& front = *inFlight_.front();
    {
      std::unique_lock lock(mutex_);
      rated_.wait(lock, [&] { return front.rated; });
    }
    for (Step& step : front.steps) settle_(step);
    inFlight_.pop_front();
  }

  // Rates the oldest batch no worker has taken, on the walk's thread; false
  // when there is none.
  bool RateWaiting() {
    Batch* batch = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (waiting_.empty()) return false;
      batch = waiting_.front();
      waiting_.pop_front();
    }
    Rate(*batch, own_);
    return true;
  }

  void Rate(Batch& batch, WorkBuffer& buffer) {
    for (Step& step : batch.steps) {
      if (!step.ForWorkers()) continue;
      buffer.Clear();
      step.verdict = RateFile(*step.folder, step.name, step.path, buffer, &step.file, &step.why);
      step.rated = true;
    }
    {
      std::lock_guard lock(mutex_);
      batch.rated = true;
    }
    rated_.notify_one();
  }

  void Work(WorkBuffer& buffer) {
    for (;;) {
      Batch* batch = nullptr;
      {
        std::unique_lock lock(mutex_);
        toRate_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        batch = waiting_.front();
        waiting_.pop_front();
      }
      Rate(*batch, buffer);
    }
  }

  WorkBuffer& own_;
  std::function<void(Step&)> settle_;
  std::size_t capacity_ = 0;
  // The walk's thread alone: the batch being filled, and the batches handed
  // over, oldest first.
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

class Walker {
 public:
  Walker(const std::string& root, WorkBuffer& buffer, ScanSession& session, ScanObserver& observer)
      : root_(root), buffer_(buffer), session_(session), observer_(observer) {
    for (const FolderId& skip : session.Options().skipFolders) skip_.insert(skip);
    if (session.Options().jobs > 1) {
      pool_.emplace(session.Options().jobs, buffer_, [this](Step& step) { Settle(step); });
      if (!pool_->HasWorkers()) pool_.reset();
    }
  }

  void Run() {
    std::error_code error;
    auto root = Retrying(error, [&] { return OpenedFolder::Open(root_, error); });
    if (!root) {
      session_.RecordUnreadable({root_, true, error});
      return;
    }
    path_ = root_;
    entered_.insert(root->Id());
    Push(std::move(*root), std::string(), true);

    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.done || top.next == top.entries.size()) {
        Pop();
        continue;
      }
      // The entries live on the heap, so the name stays put when a frame is pushed.
      const FolderEntry& entry = top.entries[top.next++];
      if (!Handle(entry)) continue;  // a folder was entered: its own loop checks the stop
      if (session_.Scanning() != 1) stack_.back().done = true;
    }
    if (pool_) pool_->Drain();
  }

 private:
  // Runs `open`, which sets `error`; when it fails for want of descriptors,
  // lets go of the handles the walk can reopen and tries once more.
  template <typename Open>
  auto Retrying(std::error_code& error, Open open) -> decltype(open()) {
    auto result = open();
    if (!result && OutOfDescriptors(error)) {
      ReleaseHandles();
      result = open();
    }
    return result;
  }

  // Closes every handle but the innermost folder's.
  void ReleaseHandles() {
    if (firstOpen_ + 1 >= stack_.size()) return;
    for (std::size_t i = firstOpen_; i + 1 < stack_.size(); ++i) stack_[i].handle.Close();
    firstOpen_ = stack_.size() - 1;
  }

  // Handles one entry of the innermost folder; false when it entered a folder.
  bool Handle(const FolderEntry& entry) {
    const Frame& folder = stack_.back();
    EntryKind kind = entry.kind;
    std::error_code typeError;
    if (kind == EntryKind::kLink) kind = folder.handle.TypeOf(entry.name, typeError);
    if (kind == EntryKind::kFolder) return !Enter(entry.name, entry.kind == EntryKind::kLink);

    // Every other entry counts as a file scanned; only regular files are rated.
    path_ += entry.name;
    Step step;
    step.path = path_;
    step.name = entry.name;
    step.typeError = typeError;
    step.rate = !(typeError && !LeadsNowhere(typeError)) && kind == EntryKind::kFile;
    if (step.rate && pool_) step.folder = SharedFolder();
    if (pool_ && (step.folder || !step.rate)) {
      pool_->Push(std::move(step));
    } else {
      // Rated here and now, in its turn after everything queued before it.
      if (pool_) pool_->Drain();
      Settle(step);
    }
    path_.resize(stack_.back().pathLength);
    return true;
  }

  // A handle of the innermost folder that workers can keep while the walk
  // moves on: one per folder, let go once its files are rated. Nothing when
  // it cannot be had; the walk then rates the file itself.
  std::shared_ptr<const OpenedFolder> SharedFolder() {
    Frame& top = stack_.back();
    if (!top.shared) {
      std::error_code error;
      auto again = Retrying(error, [&] { return top.handle.OpenFolder(".", error); });
      if (again && again->Id() == top.id) top.shared = std::make_shared<const OpenedFolder>(std::move(*again));
    }
    return top.shared;
  }

  // Reports one step of the walk in its turn: a file's rating (made here
  // when no worker made it) and count, or a step that is not a file.
  void Settle(Step& step) {
    if (step.report) {
      step.report();
      return;
    }
    observer_.OnFileStarted(step.path);
    if (step.typeError && !LeadsNowhere(step.typeError)) {
      session_.RecordUnreadable({step.path, false, step.typeError});
    } else if (step.rate) {
      Rate(step);
    }
    // Shown first, then advanced: the count ends at the number of files rated.
    observer_.OnFileRated(session_.CountFileRated());
  }

  void Rate(Step& step) {
    // Without a worker the file is opened in the innermost folder, which
    // is where it is met.
    const auto rateHere = [&] {
      buffer_.Clear();
      step.why = {};
      const OpenedFolder& folder = step.folder ? *step.folder : stack_.back().handle;
      step.verdict = RateFile(folder, step.name, step.path, buffer_, &step.file, &step.why);
    };
    if (!step.rated) rateHere();
    if (step.verdict.outcome == RatingOutcome::kCannotOpen && OutOfDescriptors(step.why.error)) {
      ReleaseHandles();
      rateHere();
    }
    if (step.verdict.Listed()) {
      session_.AddFinding(std::move(step.path), std::move(step.verdict), observer_, step.file);
    } else if (step.verdict.outcome == RatingOutcome::kCannotOpen && !step.why.notAFile) {
      session_.RecordUnreadable({step.path, false, step.why.error});
    }
  }

  // The walk's own notes, in their turn after the files met before them.
  void Record(UnreadableEntry entry) {
    Report([this, e = std::move(entry)]() mutable { session_.RecordUnreadable(std::move(e)); });
  }
  void FolderWalked() {
    Report([this] { observer_.OnFolderWalked(); });
  }
  void Report(std::function<void()> report) {
    if (!pool_) {
      report();
      return;
    }
    Step step;
    step.report = std::move(report);
    pool_->Push(std::move(step));
  }

  // Enters the subfolder `name` of the innermost folder unless it was
  // entered before, is to be skipped, or lies where the walk does not go.
  // True when it was entered.
  bool Enter(const std::string& name, bool viaLink) {
    std::error_code error;
    auto sub = Retrying(error, [&] { return stack_.back().handle.OpenFolder(name, error); });
    if (!sub) {
      if (viaLink && LeadsNowhere(error)) return false;
      Record({path_ + name + kPathSeparator, true, error});
      FolderWalked();
      return false;
    }
    const FolderId id = sub->Id();
    if (entered_.contains(id) || skip_.contains(id) || !MayEnter(*sub, viaLink)) return false;
    entered_.insert(id);
    Push(std::move(*sub), name, stack_.back().reachedByName && !viaLink);
    return true;
  }

  // How far the walk goes: within the file system it is on; onto a file
  // system mounted inside the tree only by name from the scanned folder,
  // and never onto a kernel one; anywhere when the options say so.
  bool MayEnter(const OpenedFolder& sub, bool viaLink) {
    const Frame& parent = stack_.back();
    if (session_.Options().crossFileSystems || sub.Id().device == parent.id.device) return true;
    if (viaLink || !parent.reachedByName) return false;
    auto [known, inserted] = kernelDevices_.try_emplace(sub.Id().device, false);
    if (inserted) known->second = sub.OnKernelFileSystem();
    return !known->second;
  }

  void Push(OpenedFolder handle, std::string name, bool reachedByName) {
    path_ += name;
    if (!name.empty()) path_ += kPathSeparator;
    std::error_code error;
    std::vector<FolderEntry> entries = handle.List(error);
    if (entries.empty() && OutOfDescriptors(error)) {
      // Listing takes a descriptor of its own: every other handle goes.
      ReleaseHandles();
      if (!stack_.empty()) stack_.back().handle.Close();
      firstOpen_ = stack_.size();
      entries = handle.List(error);
    }
    if (error) Record({path_, true, error});
    const FolderId id = handle.Id();
    stack_.push_back(Frame{std::move(handle), id, std::move(name), path_.size(), reachedByName,
                           std::move(entries)});
    KeepWithinBudget();
  }

  // The innermost folders keep their handles; the outermost give theirs up.
  void KeepWithinBudget() {
    while (stack_.size() - firstOpen_ > kOpenFolderBudget) stack_[firstOpen_++].handle.Close();
  }

  void Pop() {
    Frame child = std::move(stack_.back());
    stack_.pop_back();
    if (stack_.empty()) return;
    path_.resize(stack_.back().pathLength);
    if (firstOpen_ > stack_.size()) firstOpen_ = stack_.size();
    FolderWalked();
    if (session_.Scanning() != 1) stack_.back().done = true;
    const Frame& parent = stack_.back();
    if (!parent.done && parent.next < parent.entries.size() && !parent.handle.IsOpen()) Reopen(child.handle);
  }

  // Opens the innermost folder again: through ".." of the folder just left
  // when that leads back to it, otherwise name by name from the scanned
  // folder, checking at every step that each folder is the one the walk
  // went through. When that fails, the rest of the folder is recorded as
  // unread.
  void Reopen(const OpenedFolder& child) {
    const std::size_t target = stack_.size() - 1;
    std::error_code error;
    if (child.IsOpen()) {
      auto up = Retrying(error, [&] { return child.OpenFolder("..", error); });
      if (up && up->Id() == stack_[target].id) {
        stack_[target].handle = std::move(*up);
        firstOpen_ = target;
        return;
      }
    }
    // The handles kept on the way down: the innermost ones, within the budget.
    const std::size_t keepFrom = target + 1 > kOpenFolderBudget ? target + 1 - kOpenFolderBudget : 0;
    auto at = Retrying(error, [&] { return OpenedFolder::Open(root_, error); });
    for (std::size_t level = 0;; ++level) {
      if (at && at->Id() != stack_[level].id) {
        at.reset();
        error = FolderChangedError();
      }
      if (!at) {
        for (std::size_t i = keepFrom; i < target; ++i) stack_[i].handle.Close();
        stack_[target].done = true;
        Record({path_, true, error});
        return;
      }
      if (level == target) break;
      auto next = Retrying(error, [&] { return at->OpenFolder(stack_[level + 1].name, error); });
      if (level >= keepFrom) stack_[level].handle = std::move(*at);
      at = std::move(next);
    }
    stack_[target].handle = std::move(*at);
    firstOpen_ = keepFrom;
  }

  const std::string& root_;
  WorkBuffer& buffer_;
  ScanSession& session_;
  ScanObserver& observer_;

  // The path of the entry in hand: the folders' names down to it.
  std::string path_;
  std::vector<Frame> stack_;
  // Frames below this index have their handles closed; the rest are open.
  std::size_t firstOpen_ = 0;
  // Every folder entered in this scan, so none is walked twice.
  std::unordered_set<FolderId, FolderIdHash> entered_;
  std::unordered_set<FolderId, FolderIdHash> skip_;
  // Whether each device met by name is a kernel file system.
  std::unordered_map<std::uint64_t, bool> kernelDevices_;
  // The workers when the scan has more than one job; last, so they stop
  // before anything they report to goes.
  std::optional<RatingPool> pool_;
};

}  // namespace

std::error_code FolderChangedError() {
  static const WalkErrorCategory category;
  return {1, category};
}

int WalkFolder(const std::string& folderPath, WorkBuffer& buffer, ScanSession& session, ScanObserver& observer) {
  Walker(folderPath, buffer, session, observer).Run();
  return 0;
}

}  // namespace drevlin
