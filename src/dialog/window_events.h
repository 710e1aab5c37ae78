#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <optional>
#include <variant>
#include <vector>

#include "dialog/mark_safe.h"
#include "platform/error.h"
#include "scan/finding.h"
#include "scan/quarantine.h"
#include "scan/scan_session.h"
#include "scan/user_lists.h"

namespace drevlin {

// What a window's worker tells the window, in the order it happened. Each
// is a copy the window keeps or drops as it likes: the worker never waits
// for the window to take it. `start` is the press of Start a scan belongs
// to (a newer press leaves an older scan's end quiet).
struct ScanBegun {
  std::uint64_t start = 0;
};
// The scan could not begin: `text` is said in the status line.
struct ScanNotBegun {
  std::uint64_t start = 0;
  std::string_view text;
};
// No folder at all (the field empty and no system directory).
struct ScanHasNoFolder {};
// The folder is, or lies inside, the quarantine folder: refused before
// anything was read or written.
struct ScanRefused {
  std::uint64_t start = 0;
};
struct FileStarted {
  std::string path;
};
struct FindingAdded {
  Finding finding;
  std::int32_t suspicious = 0;  // the count of findings with it
};
struct FileRated {
  std::int32_t scanned = 0;  // the count to show
};
struct WalkEnded {
  std::uint64_t start = 0;
  // Why the folder itself could not be scanned; nothing when it was.
  std::optional<Error> failed;
};
// What loading the user's lists for a scan found to say: lists it went
// without, lines it skipped.
struct ListNotes {
  std::vector<ListNotUsed> notUsed;
  std::vector<SkippedLine> skipped;
};
struct ScanEnded {
  std::uint64_t start = 0;
  ScanSummary summary;
  std::string given;  // the folder as the user gave it
  ListNotes lists;
};
// The quarantine waits for another Drevlin that holds it.
struct QuarantineWaiting {};
// The quarantine of press `press` is done with one more of its `total`
// files: `tried` so far; the finding's row goes when `moved`.
struct QuarantineFileTried {
  std::uint64_t press = 0;
  Finding finding;
  bool moved = false;
  int tried = 0;
  int total = 0;
};
struct QuarantineEnded {
  std::uint64_t press = 0;
  QuarantineRun run;
  // The findings moved, by discovery number: their rows go from the window.
  std::vector<std::int32_t> moved;
};

// A 标记为安全 of press `press` has ended: the rows of the files it marked
// leave the window's list.
struct MarkSafeEnded {
  std::uint64_t press = 0;
  MarkSafeRun run;
};

using WindowEvent = std::variant<ScanBegun, ScanNotBegun, ScanHasNoFolder, ScanRefused, FileStarted, FindingAdded,
                                 FileRated, WalkEnded, ScanEnded, QuarantineWaiting, QuarantineFileTried,
                                 QuarantineEnded, MarkSafeEnded>;

// The events on their way from the worker to the window: the worker posts
// and returns at once; the window takes them all on its own thread. The
// window is woken once each time the queue stops being empty, so a busy
// worker does not flood the window's own message queue.
class WindowEventQueue {
 public:
  explicit WindowEventQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

  // Any thread. Events posted together are taken together.
  void Post(WindowEvent event);
  void Post(std::vector<WindowEvent> events);
  // Everything posted so far, oldest first; the queue is empty after.
  std::deque<WindowEvent> TakeAll();
  bool Empty() const;

 private:
  const std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::deque<WindowEvent> events_;
};

}  // namespace drevlin
