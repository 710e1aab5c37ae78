#pragma once

#include <string>
#include <string_view>

#include "scan/pace.h"
#include "text/language.h"

namespace drevlin {

// Where the worker paces itself: after every entry (a file rated, a folder
// walked) and after each finding.
enum class PaceStep { kAfterEntry, kAfterFinding };

// How a message box is shown. Every box is owned by the dialog and modal to
// it (so it closes with Enter, Esc and its button however the dialog runs, and
// the dialog cannot pile up another box behind it), with kMessageCaption as
// its caption and an icon that says what kind of news it is.
enum class MessageStyle {
  kOwned,         // a result: information icon; the caller waits until it is closed
  kOwnedCaution,  // a request refused, or what the user should know: warning icon; the caller waits
  kOwnedError,    // something failed: error icon; the caller waits
  kOwnedWarning   // warning icon; the caller does not wait (a scan's report).
                  // At most one shows at a time: a second waits for the first
                  // to be closed (or takes its place), never stacks on it
};

// The icon a box of `style` shows.
enum class MessageIcon { kInformation, kWarning, kError };
inline MessageIcon IconOf(MessageStyle style) {
  switch (style) {
    case MessageStyle::kOwned:
      return MessageIcon::kInformation;
    case MessageStyle::kOwnedError:
      return MessageIcon::kError;
    default:
      return MessageIcon::kWarning;
  }
}

// What the handlers see of a window: the field operations by control
// identifier. They run on the window's own thread only. A scan's worker
// never calls them and never waits for the window: it posts events, and
// wakes the window (Wake) to apply them on its thread. Texts are UTF-8
// (paths are the file system's own bytes).
class Dialog {
 public:
  virtual ~Dialog() = default;

  virtual void SetText(int id, std::string_view text) = 0;
  virtual std::string GetText(int id) = 0;
  virtual void Enable(int id, bool on) = 0;
  virtual void ShowMessage(std::string_view text, MessageStyle style) = 0;
  // The language the window shows its texts in, chosen when it started. It
  // never changes, so the worker may ask too.
  virtual Language TextLanguage() const { return Language::kChinese; }

  // Any thread, returns at once: asks the window's thread to call
  // ScanControl::DrainEvents soon. Carries no data, so it can be posted
  // however the window's system posts (a posted message, an event).
  virtual void Wake() = 0;

  // The window's pacing, called by the worker (the one call it makes): it
  // pauses after `step` so that the window keeps up and stays responsive
  // (PaceMilliseconds says how long).
  virtual void Pace(PaceStep step) = 0;
};

inline int PaceMilliseconds(PaceStep step) { return step == PaceStep::kAfterEntry ? kEntryPauseMs : kFindingPauseMs; }

}  // namespace drevlin
