#include "scan/landing_watch.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/path_separator.h"
#include "scan/exclusions.h"
#include "scan/quarantine_folders.h"
#include "scan/file_pipeline.h"
#include "scan/scan_sink.h"

namespace drevlin {

namespace {

// Files a worker is worth starting for: fewer are rated on the caller's
// thread at once.
constexpr std::size_t kFilesPerWorker = 16;
// Folders of one batch kept open for its files; past this many the batch
// opens them again, so a burst across many folders holds few handles.
constexpr std::size_t kHeldFolders = 32;

// What leads nowhere any more: a folder gone, or replaced by a file or a
// link, between its notice and its walk. Nothing below it can be rated.
bool LeadsNowhere(const Error& error) {
  return error.Is(std::errc::no_such_file_or_directory) || error.Is(std::errc::not_a_directory) ||
         error.Is(std::errc::too_many_symbolic_link_levels) || error.Is(ErrorKind::kSymbolicLink) ||
         error.Is(ErrorKind::kFolderOnPathIsLink);
}

// The names of a path below a watched folder, in order.
std::vector<std::string_view> NamesOf(std::string_view relative) {
  std::vector<std::string_view> names;
  while (!relative.empty()) {
    const std::size_t end = relative.find(kPathSeparator);
    if (end != 0) names.push_back(relative.substr(0, end));
    if (end == std::string_view::npos) break;
    relative.remove_prefix(end + 1);
  }
  return names;
}

}  // namespace

struct LandingWatch::Tree {
  Tree(FolderWatch from, Folder own)
      : watch(std::move(from)),
        root(std::move(own)),
        look(root),
        landing(look),
        top(std::make_shared<PathFolder>(PathFolder{nullptr, WithTrailingSeparator(watch.Path())})) {}

  FolderWatch watch;  // used by the watch's own thread alone
  // This thread's own handle on the watched folder: a duplicate would share
  // the watch thread's listing position.
  Folder root;
  FolderLook look;
  LandingFiles landing;
  std::shared_ptr<const PathFolder> top;  // the watched folder, as the paths below it begin
};

// The folders a batch's files lie in, each opened once below its watched
// folder (never through a link) and named as the paths shown name them.
class LandingWatch::BatchFolders {
 public:
  struct At {
    std::shared_ptr<const Folder> folder;
    std::shared_ptr<const PathFolder> shown;
  };

  explicit BatchFolders(const LandingWatch& watch) : watch_(watch) {}

  // Nothing when the folder is gone or lies in a folder left alone.
  std::optional<At> Get(const Tree& tree, std::string_view relative) {
    auto key = std::make_pair(&tree, std::string(relative));
    if (const auto it = held_.find(key); it != held_.end()) return it->second;
    if (held_.size() >= kHeldFolders) held_.clear();
    auto at = tree.root.Duplicate();
    if (!at) return std::nullopt;
    std::shared_ptr<const PathFolder> shown = tree.top;
    for (const std::string_view name : NamesOf(relative)) {
      auto inner = at->OpenFolder(std::string(name), Links::kNoFollow);
      if (!inner || watch_.Skipped(*inner, name)) return std::nullopt;
      at = std::move(inner);
      shown = std::make_shared<PathFolder>(PathFolder{shown, std::string(name) + kPathSeparator});
    }
    At found{std::make_shared<const Folder>(std::move(at).value()), std::move(shown)};
    held_.emplace(std::move(key), found);
    return found;
  }

 private:
  const LandingWatch& watch_;
  std::map<std::pair<const Tree*, std::string>, At> held_;
};

LandingWatch::LandingWatch(std::vector<FolderWatch> watches, LandingRules rules, const WatchStop& stop)
    : rules_(std::move(rules)), stop_(stop) {
  for (FolderWatch& watch : watches) {
    // Opened again by its name, and held only if it is the folder watched.
    auto own = Folder::Open(watch.Path());
    if (!own || !(own->Id() == watch.Root().Id())) {
      own = watch.Root().Duplicate();
    }
    if (!own) continue;
    trees_.push_back(std::make_unique<Tree>(std::move(watch), std::move(own).value()));
  }
}

LandingWatch::~LandingWatch() = default;

const std::string& LandingWatch::Path(std::size_t index) const { return trees_[index]->watch.Path(); }

bool LandingWatch::Excluded(const std::string& relative, bool folder) const {
  return rules_.exclusions && rules_.exclusions->Excluded(relative, folder);
}

bool LandingWatch::Skipped(const Folder& folder, std::string_view name) const {
  if (std::find(rules_.skipFolders.begin(), rules_.skipFolders.end(), folder.Id()) != rules_.skipFolders.end()) {
    return true;
  }
  return !name.empty() && IsQuarantineFolder(folder, name);
}

int LandingWatch::WorkersFor(std::size_t files) const {
  if (rules_.jobs <= 1 || files < kFilesPerWorker) return 0;
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(rules_.jobs), files / kFilesPerWorker));
}

Result<bool> LandingWatch::Listen(std::size_t index, std::optional<std::chrono::milliseconds> timeout,
                                  Clock::time_point now, WatchReport& report) {
  std::vector<WatchEvent> events;
  auto going = trees_[index]->watch.Next(timeout, events);
  Take(index, events, now, report);
  return going;
}

void LandingWatch::Take(std::size_t index, std::vector<WatchEvent>& events, Clock::time_point now,
                        WatchReport& report) {
  Tree& tree = *trees_[index];
  for (WatchEvent& event : events) {
    switch (event.kind) {
      case WatchEventKind::kLanded:
        if (!Excluded(event.path, false)) tree.landing.Noticed(event.path, now);
        break;
      case WatchEventKind::kRescan:
        report.Rescanning(event.path.empty() ? tree.watch.Path() : JoinBelow(tree.watch.Path(), event.path));
        Walk(tree, event.path, now, report);
        break;
      case WatchEventKind::kTrouble:
        report.Trouble(tree.watch.Path(), event.error);
        break;
    }
  }
  tree.look.Forget();
}

void LandingWatch::Walk(Tree& tree, const std::string& relative, Clock::time_point now, WatchReport& report) {
  std::vector<std::string> pending{relative};
  FolderEntry entry;
  while (!pending.empty()) {
    const std::string at = std::move(pending.back());
    pending.pop_back();
    const std::string shown = at.empty() ? tree.watch.Path() : JoinBelow(tree.watch.Path(), at);
    auto folder = OpenBelow(tree.root, at);
    if (!folder) {
      if (!LeadsNowhere(folder.error())) report.Trouble(tree.watch.Path(), folder.error().During(Operation::kOpen, shown));
      continue;
    }
    if (Skipped(*folder, SplitLastName(at).second)) continue;
    auto listing = Folder::Listing::Open(*folder);
    if (!listing) {
      report.Trouble(tree.watch.Path(), std::move(listing).error().During(Operation::kList, shown));
      continue;
    }
    for (;;) {
      auto more = listing->Next(entry);
      if (!more) {
        report.Trouble(tree.watch.Path(), std::move(more).error().During(Operation::kList, shown));
        break;
      }
      if (!*more) break;
      std::string path = JoinBelow(at, entry.name);
      if (entry.kind == EntryKind::kFolder) {
        if (!Excluded(path, true)) pending.push_back(std::move(path));
      } else if (entry.kind == EntryKind::kFile && !Excluded(path, false)) {
        tree.landing.Noticed(path, now);
      }
    }
  }
}

std::size_t LandingWatch::RateSettled(Clock::time_point now, WorkBuffer& buffer, ScanSink& sink) {
  std::vector<std::pair<Tree*, std::string>> due;
  for (const auto& tree : trees_) {
    for (std::string& path : tree->landing.Settled(now)) due.emplace_back(tree.get(), std::move(path));
    tree->look.Forget();
  }
  if (due.empty()) return 0;
  std::size_t handed = 0;
  // Made for the batch and gone after it: an idle watch holds no threads
  // and no buffers but this thread's.
  FilePipeline pipeline(sink, buffer, WorkersFor(due.size()), rules_.rating);
  BatchFolders folders(*this);
  for (auto& [tree, path] : due) {
    if (!sink.GoingOn()) break;
    const auto [folderPath, name] = SplitLastName(path);
    const auto at = folders.Get(*tree, folderPath);
    if (!at) continue;
    pipeline.Hand(EntryPath(at->shown, std::string(name)), at->folder);
    ++handed;
  }
  pipeline.Drain();
  return handed;
}

std::optional<LandingWatch::Clock::time_point> LandingWatch::NextCheck() const {
  std::optional<Clock::time_point> next;
  for (const auto& tree : trees_) {
    const auto due = tree->landing.NextCheck();
    if (due && (!next || *due < *next)) next = due;
  }
  return next;
}

void LandingWatch::Run(WorkBuffer& buffer, ScanSink& sink, WatchReport& report) {
  // What the watches' threads hand over: a batch of events, or the end of
  // a watch (with why, unless it was stopped).
  struct Said {
    std::size_t index = 0;
    std::vector<WatchEvent> events;
    bool ended = false;
    std::optional<Error> error;
  };
  std::mutex mutex;
  std::condition_variable woken;
  std::deque<Said> said;
  std::size_t running = trees_.size();

  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < trees_.size(); ++i) {
    threads.emplace_back([&, i] {
      FolderWatch& watch = trees_[i]->watch;
      for (;;) {
        Said next{i, {}, false, std::nullopt};
        auto going = watch.Next(std::nullopt, next.events);
        if (!going) next.error = std::move(going).error();
        next.ended = !going || !*going;
        {
          std::lock_guard lock(mutex);
          said.push_back(std::move(next));
          if (said.back().ended) --running;
        }
        woken.notify_one();
        if (!going || !*going) return;
      }
    });
  }

  std::optional<Clock::time_point> turn;  // when the front end asked for its turn again
  std::vector<Said> taken;
  for (;;) {
    bool left = true;
    {
      std::unique_lock lock(mutex);
      std::optional<Clock::time_point> wake = NextCheck();
      if (turn && (!wake || *turn < *wake)) wake = turn;
      const auto ready = [&] { return !said.empty() || running == 0; };
      if (wake) {
        woken.wait_until(lock, *wake, ready);
      } else {
        woken.wait(lock, ready);
      }
      taken.assign(std::make_move_iterator(said.begin()), std::make_move_iterator(said.end()));
      said.clear();
      left = running > 0;
    }
    const Clock::time_point now = Clock::now();
    for (Said& one : taken) {
      if (!one.events.empty()) Take(one.index, one.events, now, report);
      if (one.ended && one.error) report.Ended(trees_[one.index]->watch.Path(), *one.error);
    }
    taken.clear();
    if (!sink.GoingOn() || stop_.Requested() || !left) break;
    if (const auto due = NextCheck(); due && *due <= now) report.BeforeBatch();
    const std::size_t rated = RateSettled(now, buffer, sink);
    if (!sink.GoingOn()) break;
    if (rated > 0 || (turn && now >= *turn)) turn = report.AfterBatch(Clock::now());
  }
  stop_.Request();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace drevlin
