#include "scan/walk_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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

#include "platform/descriptor_limit.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/path_separator.h"
#include "platform/read_only_file.h"
#include "platform/resolved_path.h"
#include "scan/rate_file.h"
#include "rating/work_buffer.h"
#include "scan/entry_path.h"
#include "scan/quarantine_folders.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"

namespace drevlin {

namespace {

bool OutOfDescriptors(const std::error_code& error) {
  return error == std::errc::too_many_files_open || error == std::errc::too_many_files_open_in_system;
}

// A link whose target cannot be reached leads nowhere: there is nothing
// behind it to read, so nothing is hidden.
bool LeadsNowhere(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::too_many_symbolic_link_levels ||
         error == std::errc::not_a_directory;
}

// Descriptors the walk holds apart from its folders': a rating in its own
// thread (the handle that types a file and the file) and one to reopen.
constexpr std::size_t kWalkDescriptors = 3;
// A worker's: its rating's two, and a folder handle its files are opened in.
constexpr std::size_t kWorkerDescriptors = 3;
// A folder's on the way down: its handle and its listing.
constexpr std::size_t kFrameDescriptors = 2;
// Folder handles lent to the workers at most, however many descriptors.
constexpr std::size_t kMostShared = 64;
// How often a file is tried again, a moment apart, while other threads hold
// the descriptors it needs, before it is recorded as unreadable.
constexpr int kDescriptorWaits = 50;

// How the descriptors the process may still open are shared out, so that no
// file goes unread for want of one: workers only as many as leave the walk
// room for its own folders.
struct DescriptorShares {
  int workers = 0;
  std::size_t frames = 2;  // folders on the way down that keep their handles
  std::size_t shared = 0;  // folder handles lent to the workers

  DescriptorShares(int jobs, std::size_t free) {
    std::size_t spare = free > kWalkDescriptors ? free - kWalkDescriptors : 0;
    const std::size_t leastFrames = 2 * kFrameDescriptors;
    const std::size_t room = spare > leastFrames ? (spare - leastFrames) / kWorkerDescriptors : 0;
    workers = jobs > 1 ? static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(jobs), room)) : 0;
    spare -= static_cast<std::size_t>(workers) * kWorkerDescriptors;
    frames = std::clamp<std::size_t>(spare / kFrameDescriptors, 2, kOpenFolderBudget);
    spare -= std::min(spare, frames * kFrameDescriptors);
    shared = static_cast<std::size_t>(workers) + std::min(spare / 2, kMostShared);
  }
};

// One folder on the walk's way down.
struct Frame {
  Folder handle;  // closed while over the budget; opened again when needed
  FolderId id;
  std::shared_ptr<const PathFolder> path;  // its name, shared with every path below it
  std::size_t pathLength;  // the walk's path up to and including this folder's separator
  bool reachedByName;      // no link between the scanned folder and this one
  bool viaLink;            // its entry in the folder above was a link
  std::optional<Folder::Listing> listing;  // open while its handle is, once it is read
  // When the listing was closed: where it stood, and the entry after that
  // (read ahead, so the walk knows whether it must come back at all), or
  // that there was none (with the listing's error, if it failed there).
  std::uint64_t mark = 0;
  std::optional<FolderEntry> pending;
  bool listedToEnd = false;
  std::error_code listingError;
  bool done = false;  // listed to its end, stopped, or the rest cannot be reached
  std::shared_ptr<const Folder> shared;  // its handle for the workers, made when first needed

  // Its name in the folder above (none for the scanned folder).
  std::string Name() const { return path->parent ? path->name.substr(0, path->name.size() - 1) : std::string(); }
  // Gives up its descriptors; its listing goes on from where it stood.
  void Close() {
    if (listing) {
      FolderEntry next;
      const auto more = listing->Next(next);
      if (more && *more) {
        pending = std::move(next);
      } else {
        listedToEnd = true;
        if (!more) listingError = more.error().system;
      }
      mark = listing->Mark();
      listing.reset();
    }
    handle.Close();
  }
  // Whether anything of it is left to walk.
  bool HasMore() const { return !done && (pending || !listedToEnd); }
};

// One entry of the walk as it is settled: a file to rate (with the folder
// it is opened in), or a step of the walk that must be reported in its turn.
struct Step {
  EntryPath path;
  std::shared_ptr<const Folder> folder;  // set when a worker rates the file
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
    Rate(*batch, own_, ownPath_);
    return true;
  }

  void Rate(Batch& batch, WorkBuffer& buffer, std::string& path) {
    for (Step& step : batch.steps) {
      if (!step.ForWorkers()) continue;
      buffer.Clear();
      path.clear();
      step.path.AppendTo(path);
      step.verdict = RateFile(*step.folder, step.path.Name(), path, buffer, &step.file, &step.why);
      // Short of descriptors, the walk rates it again in its turn, when it
      // can make room.
      step.rated = !(step.verdict.outcome == RatingOutcome::kCannotOpen && OutOfDescriptors(step.why.error));
    }
    {
      std::lock_guard lock(mutex_);
      batch.rated = true;
    }
    rated_.notify_one();
  }

  void Work(WorkBuffer& buffer) {
    std::string path;
    for (;;) {
      Batch* batch = nullptr;
      {
        std::unique_lock lock(mutex_);
        toRate_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        batch = waiting_.front();
        waiting_.pop_front();
      }
      Rate(*batch, buffer, path);
    }
  }

  WorkBuffer& own_;
  std::string ownPath_;  // the whole path of the file the walk's thread rates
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
  Walker(const Folder& rootFolder, const std::string& root, WorkBuffer& buffer, ScanSession& session,
         ScanObserver& observer)
      : rootFolder_(rootFolder),
        root_(root),
        buffer_(buffer),
        session_(session),
        observer_(observer),
        shares_(session.Options().jobs, FreeDescriptors()) {
    for (const FolderId& skip : session.Options().skipFolders) skip_.insert(skip);
    if (shares_.workers > 0) {
      pool_.emplace(shares_.workers, buffer_, [this](Step& step) { Settle(step); });
      if (!pool_->HasWorkers()) pool_.reset();
    }
  }

  void Run() {
    auto root = Retrying([&] { return rootFolder_.Duplicate(); });
    if (!root) {
      session_.RecordUnreadable({root_, true, root.error().system});
      return;
    }
    entered_.insert(root->Id());
    if (skip_.contains(root->Id()) || IsQuarantineFolder(*root, RootName())) {
      session_.RecordUnreadable({root_, true, make_error_code(ErrorKind::kQuarantineFolder)});
      return;
    }
    Push(std::move(*root), std::string(), true, false);

    while (!stack_.empty()) {
      if (!NextEntry(stack_.back(), entry_)) {
        Pop();
        continue;
      }
      if (!Handle(entry_)) continue;  // a folder was entered: its own loop checks the stop
      if (session_.Scanning() != 1) stack_.back().done = true;
    }
    if (pool_) pool_->Drain();
  }

 private:
  // Runs `open`; when it fails for want of descriptors, lets go of the
  // handles the walk can reopen and tries once more.
  template <typename Open>
  auto Retrying(Open open) -> decltype(open()) {
    auto result = open();
    if (!result && OutOfDescriptors(result.error().system)) {
      ReleaseHandles();
      result = open();
    }
    return result;
  }

  // Closes every handle but the innermost folder's, and lets go of the
  // folder handles kept for the workers.
  void ReleaseHandles() {
    if (!stack_.empty()) stack_.back().shared.reset();
    if (firstOpen_ + 1 >= stack_.size()) return;
    for (std::size_t i = firstOpen_; i + 1 < stack_.size(); ++i) stack_[i].Close();
    firstOpen_ = stack_.size() - 1;
  }

  // The next entry of the innermost folder, its listing opened (again) when
  // needed; false at its end, or when the rest cannot be listed (recorded).
  bool NextEntry(Frame& top, FolderEntry& entry) {
    if (top.done) return false;
    if (top.pending) {
      entry = std::move(*top.pending);
      top.pending.reset();
      return true;
    }
    if (top.listedToEnd) {
      if (top.listingError) Record({path_, true, top.listingError});
      top.done = true;
      return false;
    }
    if (!top.listing) {
      auto listing = Retrying([&] { return Folder::Listing::Open(top.handle, top.mark); });
      if (!listing) {
        Record({path_, true, listing.error().system});
        top.done = true;
        return false;
      }
      top.listing = std::move(listing).value();
    }
    const auto more = top.listing->Next(entry);
    if (more && *more) return true;
    if (!more) Record({path_, true, more.error().system});
    top.listing.reset();
    top.done = true;
    return false;
  }

  // Handles one entry of the innermost folder; false when it entered a folder.
  bool Handle(const FolderEntry& entry) {
    const Frame& folder = stack_.back();
    EntryKind kind = entry.kind;
    std::error_code typeError;
    if (kind == EntryKind::kLink) {
      const auto type = folder.handle.TypeOf(entry.name);
      kind = type ? *type : EntryKind::kOther;
      if (!type) typeError = type.error().system;
    }
    if (kind == EntryKind::kFolder) return !Enter(entry.name, entry.kind == EntryKind::kLink);

    // Every other entry counts as a file scanned; only regular files are rated.
    Step step;
    step.path = EntryPath(folder.path, entry.name);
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
    return true;
  }

  // A handle of the innermost folder that workers can keep while the walk
  // moves on: one per folder, let go once its files are rated. Nothing when
  // it cannot be had; the walk then rates the file itself.
  std::shared_ptr<const Folder> SharedFolder() {
    Frame& top = stack_.back();
    if (!top.shared && lent_->load() < shares_.shared) {
      auto again = top.handle.Duplicate();
      if (again) {
        lent_->fetch_add(1);
        // Counted back by whichever thread lets go of it last.
        top.shared = std::shared_ptr<const Folder>(new Folder(std::move(again).value()),
                                                         [lent = lent_](const Folder* folder) {
                                                           delete folder;
                                                           lent->fetch_sub(1);
                                                         });
      }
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
    settlePath_.clear();
    step.path.AppendTo(settlePath_);
    observer_.OnFileStarted(settlePath_);
    if (step.typeError && !LeadsNowhere(step.typeError)) {
      session_.RecordUnreadable({settlePath_, false, step.typeError});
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
      const Folder& folder = step.folder ? *step.folder : stack_.back().handle;
      step.verdict = RateFile(folder, step.path.Name(), settlePath_, buffer_, &step.file, &step.why);
    };
    const auto shortOfDescriptors = [&] {
      return step.verdict.outcome == RatingOutcome::kCannotOpen && OutOfDescriptors(step.why.error);
    };
    if (!step.rated) rateHere();
    if (shortOfDescriptors()) {
      ReleaseHandles();
      rateHere();
    }
    // What the workers hold now they let go of within a file or two; with
    // none, there is nothing to wait for.
    for (int wait = 0; pool_ && wait < kDescriptorWaits && shortOfDescriptors(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      rateHere();
    }
    if (step.verdict.Listed()) {
      session_.AddFinding(std::move(step.path), std::move(step.verdict), observer_, step.file);
    } else if (step.verdict.outcome == RatingOutcome::kCannotOpen && !step.why.notAFile) {
      session_.RecordUnreadable({settlePath_, false, step.why.error});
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
  // True when it was entered. A link is followed only when the listing
  // called the entry one (`viaLink`); a folder listed as such and turned
  // into a link (or anything else) since is recorded as changed.
  bool Enter(const std::string& name, bool viaLink) {
    auto sub = Retrying([&] { return OpenEntry(stack_.back().handle, name, viaLink); });
    if (!sub) {
      const std::error_code error = sub.error().system;
      if (viaLink && LeadsNowhere(error)) return false;
      Record({path_ + name + kPathSeparator, true, error});
      FolderWalked();
      return false;
    }
    const FolderId id = sub->Id();
    if (entered_.contains(id) || !MayEnter(*sub, viaLink)) return false;
    entered_.insert(id);
    // No quarantine is walked, wherever it lies: its stored files are held
    // already, and moving them again would lose them from its journal.
    if (skip_.contains(id) || IsQuarantineFolder(*sub, name)) {
      Record({path_ + name + kPathSeparator, true, make_error_code(ErrorKind::kQuarantineFolder)});
      FolderWalked();
      return false;
    }
    Push(std::move(sub).value(), name, stack_.back().reachedByName && !viaLink, viaLink);
    return true;
  }

  // The scanned folder's own name, as its real path ends.
  std::string RootName() const {
    std::error_code unresolved;
    const std::string resolved = ResolvedPath(root_, unresolved);
    return std::string(SplitLastName(resolved).second);
  }

  // Opens the folder entry `name` of `folder` the way its listing allows.
  static Result<Folder> OpenEntry(const Folder& folder, const std::string& name, bool viaLink) {
    auto sub = folder.OpenFolder(name, viaLink ? Links::kFollow : Links::kNoFollow);
    if (!sub && !viaLink &&
        (sub.error().Is(std::errc::not_a_directory) || sub.error().Is(std::errc::too_many_symbolic_link_levels))) {
      return Error::System(FolderChangedError(), Operation::kOpen, name);
    }
    return sub;
  }

  // How far the walk goes: within the file system it is on; onto a file
  // system mounted inside the tree only by name from the scanned folder,
  // and never onto a kernel one; anywhere when the options say so.
  bool MayEnter(const Folder& sub, bool viaLink) {
    const Frame& parent = stack_.back();
    if (session_.Options().crossFileSystems || sub.Id().device == parent.id.device) return true;
    if (viaLink || !parent.reachedByName) return false;
    auto [known, inserted] = kernelDevices_.try_emplace(sub.Id().device, false);
    if (inserted) known->second = sub.OnKernelFileSystem();
    return !known->second;
  }

  void Push(Folder handle, const std::string& name, bool reachedByName, bool viaLink) {
    std::shared_ptr<const PathFolder> path;
    if (stack_.empty()) {
      path_ = root_;
      path = std::make_shared<const PathFolder>(PathFolder{nullptr, root_});
    } else {
      path_ += name;
      path_ += kPathSeparator;
      path = std::make_shared<const PathFolder>(PathFolder{stack_.back().path, name + kPathSeparator});
      // The workers keep what they need of the folder above; its own is
      // made again when the walk is back in it.
      stack_.back().shared.reset();
    }
    const FolderId id = handle.Id();
    stack_.push_back(Frame{std::move(handle), id, std::move(path), path_.size(), reachedByName, viaLink});
    KeepWithinBudget();
  }

  // The innermost folders keep their handles; the outermost give theirs up.
  void KeepWithinBudget() {
    while (stack_.size() - firstOpen_ > shares_.frames) stack_[firstOpen_++].Close();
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
    if (parent.HasMore() && !parent.handle.IsOpen()) Reopen(child.handle);
  }

  // Opens the innermost folder again: through ".." of the folder just left
  // when that leads back to it, otherwise name by name from the scanned
  // folder, checking at every step that each folder is the one the walk
  // went through. When that fails, the rest of the folder is recorded as
  // unread.
  void Reopen(const Folder& child) {
    const std::size_t target = stack_.size() - 1;
    if (child.IsOpen()) {
      auto up = Retrying([&] { return child.OpenFolder(".."); });
      if (up && up->Id() == stack_[target].id) {
        stack_[target].handle = std::move(up).value();
        firstOpen_ = target;
        return;
      }
    }
    // The handles kept on the way down: the innermost ones, within the budget.
    const std::size_t keepFrom = target + 1 > shares_.frames ? target + 1 - shares_.frames : 0;
    Result<Folder> at = Retrying([&] { return rootFolder_.Duplicate(); });
    for (std::size_t level = 0;; ++level) {
      if (at && at->Id() != stack_[level].id) at = Error::System(FolderChangedError(), Operation::kOpen);
      if (!at) {
        for (std::size_t i = keepFrom; i < target; ++i) stack_[i].Close();
        stack_[target].done = true;
        Record({path_, true, at.error().system});
        return;
      }
      if (level == target) break;
      const Frame& below = stack_[level + 1];
      auto next = Retrying([&] { return OpenEntry(*at, below.Name(), below.viaLink); });
      if (level >= keepFrom) stack_[level].handle = std::move(at).value();
      at = std::move(next);
    }
    stack_[target].handle = std::move(at).value();
    firstOpen_ = keepFrom;
  }

  // The scanned folder as opened when the scan started: the walk reaches
  // everything from it, never by its path again.
  const Folder& rootFolder_;
  const std::string& root_;
  WorkBuffer& buffer_;
  ScanSession& session_;
  ScanObserver& observer_;

  // How the descriptors are shared out, and how many folder handles are
  // lent to the workers now.
  const DescriptorShares shares_;
  std::shared_ptr<std::atomic<std::size_t>> lent_ = std::make_shared<std::atomic<std::size_t>>(0);
  // The path of the innermost folder: the folders' names down to it.
  std::string path_;
  // The entry in hand, and the whole path of the file being settled.
  FolderEntry entry_;
  std::string settlePath_;
  std::vector<Frame> stack_;
  // Frames below this index have their handles closed; the rest are open.
  std::size_t firstOpen_ = 0;
  // Every folder entered in this scan, so none is walked twice.
  std::unordered_set<FolderId, FileIdentityHash> entered_;
  std::unordered_set<FolderId, FileIdentityHash> skip_;
  // Whether each device met by name is a kernel file system.
  std::unordered_map<std::uint64_t, bool> kernelDevices_;
  // The workers when the scan has more than one job; last, so they stop
  // before anything they report to goes.
  std::optional<RatingPool> pool_;
};

}  // namespace

std::error_code FolderChangedError() { return make_error_code(ErrorKind::kReplacedDuringScan); }

int WalkFolder(const Folder& folder, const std::string& folderPath, WorkBuffer& buffer, ScanSession& session,
               ScanObserver& observer) {
  Walker(folder, folderPath, buffer, session, observer).Run();
  return 0;
}

int WalkFolder(const std::string& folderPath, WorkBuffer& buffer, ScanSession& session, ScanObserver& observer) {
  const auto folder = Folder::Open(folderPath);
  if (!folder) {
    session.RecordUnreadable({folderPath, true, folder.error().system});
    return 0;
  }
  return WalkFolder(*folder, folderPath, buffer, session, observer);
}

}  // namespace drevlin
