#include "platform/folder_watch.h"

#include <utility>

#include "platform/path_separator.h"

namespace drevlin {

Result<Folder> OpenBelow(const Folder& root, std::string_view relative) {
  auto at = root.Duplicate();
  if (!at) return at;
  while (!relative.empty()) {
    const std::size_t end = relative.find(kPathSeparator);
    const std::string name(relative.substr(0, end));
    relative = end == std::string_view::npos ? std::string_view() : relative.substr(end + 1);
    if (name.empty()) continue;
    auto inner = at->OpenFolder(name, Links::kNoFollow);
    if (!inner) return inner;
    at = std::move(inner);
  }
  return at;
}

Result<FolderWatch> FolderWatch::Open(const std::string& path, const WatchStop& stop) {
  auto root = Folder::Open(path);
  if (!root) return std::move(root).error().At(path);
  auto held = std::make_unique<Folder>(std::move(root).value());
  auto source = OpenChangeSource(*held, path, stop);
  if (!source) return std::move(source).error();
  return Start(FolderWatch(std::move(held), path, std::move(source).value()));
}

Result<FolderWatch> FolderWatch::Open(Folder root, std::string path, std::unique_ptr<ChangeSource> source) {
  return Start(FolderWatch(std::make_unique<Folder>(std::move(root)), std::move(path), std::move(source)));
}

Result<FolderWatch> FolderWatch::Start(FolderWatch watch) {
  watch.Cover("", false, watch.held_);
  // The folder itself must be watched; trouble below it is said by the
  // first Next.
  for (WatchEvent& event : watch.held_) {
    if (event.path.empty()) return std::move(event.error);
  }
  return watch;
}

Result<bool> FolderWatch::Next(std::optional<std::chrono::milliseconds> timeout, std::vector<WatchEvent>& events) {
  if (!held_.empty()) {
    for (WatchEvent& event : held_) events.push_back(std::move(event));
    held_.clear();
    return true;
  }
  changes_.clear();
  auto going = source_->Wait(timeout, changes_);
  if (!going) return std::move(going).error().At(path_);
  for (Change& change : changes_) {
    switch (change.kind) {
      case ChangeKind::kFileWritten:
        events.push_back({WatchEventKind::kLanded, std::move(change.path), {}});
        break;
      case ChangeKind::kFolderAdded:
        Cover(change.path, true, events);
        break;
      case ChangeKind::kLost:
        // Folders made meanwhile went unseen too: watched now, before the
        // caller walks the folder again.
        if (!source_->CoversSubfolders()) Cover(change.path, false, events);
        events.push_back({WatchEventKind::kRescan, std::move(change.path), {}});
        break;
    }
  }
  return *going;
}

void FolderWatch::Cover(const std::string& relative, bool landed, std::vector<WatchEvent>& events) {
  const bool each = !source_->CoversSubfolders();
  std::vector<std::string> pending{relative};
  while (!pending.empty()) {
    const std::string at = std::move(pending.back());
    pending.pop_back();
    auto folder = OpenBelow(*root_, at);
    if (!folder) {
      // Gone again (or replaced by a link) before it was reached: nothing
      // below it can land there.
      const Error& error = folder.error();
      if (!error.Is(std::errc::no_such_file_or_directory) && !error.Is(std::errc::not_a_directory) &&
          !error.Is(std::errc::too_many_symbolic_link_levels) && !error.Is(ErrorKind::kSymbolicLink)) {
        Troubled(at, error.During(Operation::kOpen, JoinBelow(path_, at)), events);
      }
      continue;
    }
    // Watched before it is listed, so a file landing meanwhile is said
    // at least once (twice at most: the caller's queue takes it once).
    if (each) {
      if (Status watched = source_->Watch(at, *folder); !watched) {
        Troubled(at, std::move(watched).error().At(at.empty() ? path_ : JoinBelow(path_, at)), events);
      }
    }
    // Below a tree watched whole, only a folder that came in is walked.
    if (!each && !landed) continue;
    auto listing = Folder::Listing::Open(*folder);
    if (!listing) {
      Troubled(at, std::move(listing).error().At(JoinBelow(path_, at)), events);
      continue;
    }
    FolderEntry entry;
    for (;;) {
      auto more = listing->Next(entry);
      if (!more) {
        Troubled(at, std::move(more).error().At(JoinBelow(path_, at)), events);
        break;
      }
      if (!*more) break;
      if (entry.kind == EntryKind::kFolder) {
        pending.push_back(JoinBelow(at, entry.name));
      } else if (entry.kind == EntryKind::kFile && landed) {
        events.push_back({WatchEventKind::kLanded, JoinBelow(at, entry.name), {}});
      }
    }
  }
}

void FolderWatch::Troubled(const std::string& at, Error error, std::vector<WatchEvent>& events) {
  // The limit is said once: every folder after it meets it too.
  if (error.Is(ErrorKind::kWatchLimitReached)) {
    if (limitSaid_) return;
    limitSaid_ = true;
  }
  events.push_back({WatchEventKind::kTrouble, at, std::move(error)});
}

}  // namespace drevlin
