#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/folder.h"
#include "platform/folder_changes.h"
#include "platform/watch_stop.h"

namespace drevlin {

enum class WatchEventKind : std::uint8_t {
  kLanded,   // a file was written, renamed or moved in, or found in a folder that came in
  kRescan,   // changes below `path` were lost: walk it again whole (its folders are watched again already)
  kTrouble,  // `error` says what cannot be watched; the watch goes on
};

struct WatchEvent {
  WatchEventKind kind = WatchEventKind::kLanded;
  // Below the watched folder, names joined with the system's separator;
  // "" is the watched folder itself.
  std::string path;
  Error error;  // kTrouble (with `path` the folder it concerns)
};

// Watches a folder and every folder below it, as they come and go, for
// files that land there. It costs the system's watches and a fixed buffer,
// and sleeps while nothing changes. Links are never followed: a link to a
// folder is not watched, one to a file not said to land. Used from one
// thread; its stop may be requested from any (or a signal handler).
class FolderWatch {
 public:
  // Watches the folder at `path` (trusted as the user named it) and every
  // folder below it now; files already there are not said to land.
  static Result<FolderWatch> Open(const std::string& path, const WatchStop& stop);
  // The same over a given source of changes (a test's).
  static Result<FolderWatch> Open(Folder root, std::string path, std::unique_ptr<ChangeSource> source);

  FolderWatch(FolderWatch&&) noexcept = default;
  FolderWatch& operator=(FolderWatch&&) noexcept = default;
  ~FolderWatch() = default;

  // The watched folder as the user named it.
  const std::string& Path() const { return path_; }
  const Folder& Root() const { return *root_; }

  // Sleeps until something happens below the folder, `timeout` passes (no
  // limit when empty) or the stop is requested, and appends what happened
  // to `events`. False once the stop is requested; an error when the
  // watch cannot go on.
  Result<bool> Next(std::optional<std::chrono::milliseconds> timeout, std::vector<WatchEvent>& events);

 private:
  FolderWatch(std::unique_ptr<Folder> root, std::string path, std::unique_ptr<ChangeSource> source)
      : root_(std::move(root)), path_(std::move(path)), source_(std::move(source)) {}

  // Watches the folder `relative` and every folder below it; with
  // `landed`, each file found there is said to land.
  void Cover(const std::string& relative, bool landed, std::vector<WatchEvent>& events);
  void Troubled(const std::string& at, Error error, std::vector<WatchEvent>& events);
  // Covers the whole tree, once: an error when the folder itself cannot be
  // watched.
  static Result<FolderWatch> Start(FolderWatch watch);

  // Held apart, so the source may keep a reference to it across moves.
  std::unique_ptr<Folder> root_;
  std::string path_;
  std::unique_ptr<ChangeSource> source_;
  bool limitSaid_ = false;
  std::vector<Change> changes_;    // reused between waits
  std::vector<WatchEvent> held_;   // trouble met while opening, for the first Next
};

// The folder `relative` (names joined with the system's separator; "" is
// `root` itself) below `root`, each name opened without following a link.
Result<Folder> OpenBelow(const Folder& root, std::string_view relative);

}  // namespace drevlin
