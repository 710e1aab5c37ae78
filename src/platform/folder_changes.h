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
#include "platform/path_separator.h"
#include "platform/watch_stop.h"

namespace drevlin {

// What the system says changed below a watched folder, in neutral form.
enum class ChangeKind : std::uint8_t {
  kFileWritten,  // a file was written (and closed, where the system says so) or renamed or moved in
  kFolderAdded,  // a folder was made, renamed or moved in: what it holds has had no change said of it
  kLost,         // the system dropped changes below `path`: they are not known
};

struct Change {
  ChangeKind kind = ChangeKind::kFileWritten;
  // Below the watched folder, names joined with the system's separator; ""
  // is the watched folder itself.
  std::string path;
  friend bool operator==(const Change&, const Change&) = default;
};

// Where a watch learns of changes: each system's notifications, or what a
// test feeds in (a lost batch cannot be forced from outside without root).
class ChangeSource {
 public:
  virtual ~ChangeSource() = default;
  // Whether one watch of the top folder covers every folder below it
  // (Windows); else each folder is watched by Watch() as it is found.
  virtual bool CoversSubfolders() const = 0;
  // Starts watching the folder `relative` that `folder` holds. Watching one
  // twice is no error. ErrorKind::kWatchLimitReached when the system's
  // limit allows no more.
  virtual Status Watch(const std::string& relative, const Folder& folder) = 0;
  // Sleeps until changes come, `timeout` passes (no limit when empty) or
  // the stop is requested, and appends what changed to `changes`. False
  // once the stop is requested; an error when changes can no longer be
  // read (the watched folder removed, say).
  virtual Result<bool> Wait(std::optional<std::chrono::milliseconds> timeout, std::vector<Change>& changes) = 0;
};

// The system's notifications for the folder `root` (opened from `rootPath`,
// as the user named it), ended early by `stop`, which must outlive it.
Result<std::unique_ptr<ChangeSource>> OpenChangeSource(const Folder& root, const std::string& rootPath,
                                                       const WatchStop& stop);

// `name` inside the folder `relative` ("" the top folder).
inline std::string JoinBelow(const std::string& relative, std::string_view name) {
  std::string joined = relative;
  if (!joined.empty() && joined.back() != kPathSeparator) joined += kPathSeparator;
  joined += name;
  return joined;
}

}  // namespace drevlin
