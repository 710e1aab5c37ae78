#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "scan/pace.h"

namespace drevlin {

class ScanSession;

// Where the worker paces itself: after every entry (a file rated, a folder
// walked) and after each finding.
enum class PaceStep { kAfterEntry, kAfterFinding };

// How a message box is shown. Every box is owned by the dialog and modal to
// it (so it closes with Enter, Esc and its button however the dialog runs, and
// the dialog cannot pile up another box behind it), with the program's name
// as its caption.
enum class MessageStyle {
  kOwned,        // OK button, no icon; the caller waits until it is closed
  kOwnedWarning  // warning icon; the caller (the scan's worker) does not wait.
                 // At most one shows at a time: a second waits for the first
                 // to be closed (or takes its place), never stacks on it
};

// What the handlers see of a window: the field operations by control
// identifier, and the result list as the view of one scan's findings. Every
// operation may be called from a scan's worker thread; the window carries it
// out whole on the thread that owns the controls and returns when it is done.
// Texts are UTF-8 (paths are the file system's own bytes).
class Dialog {
 public:
  virtual ~Dialog() = default;

  virtual void SetText(int id, std::string_view text) = 0;
  virtual std::string GetText(int id) = 0;
  virtual void Enable(int id, bool on) = 0;
  virtual void ShowMessage(std::string_view text, MessageStyle style) = 0;

  // Runs `step` whole on the controls' thread, so that a sequence of field
  // operations and changes to the shown findings cannot interleave with
  // anything else that touches them.
  virtual void Exclusive(const std::function<void()>& step) = 0;

  // Makes the result list show `session`'s findings (and follow them) from
  // now on. Called inside Exclusive when a scan starts; the session outlives
  // its being shown.
  virtual void ShowFindings(ScanSession& session) = 0;

  // The window's pacing: the worker pauses after `step` so that the window
  // stays responsive (PaceMilliseconds says how long).
  virtual void Pace(PaceStep step) = 0;
};

inline int PaceMilliseconds(PaceStep step) { return step == PaceStep::kAfterEntry ? kEntryPauseMs : kFindingPauseMs; }

}  // namespace drevlin
