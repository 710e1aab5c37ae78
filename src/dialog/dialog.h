#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace drevlin {

class ResultList;

// How a message box is shown.
enum class MessageStyle {
  kOwned,              // owned by the dialog, OK button, no icon, the program's name as caption
  kUnownedExclamation  // no owner (the dialog stays usable), default caption, exclamation icon
};

// What the scan core sees of the window: the field operations by control
// identifier and the result list. Every operation may be called from the
// worker thread; the front end carries it out whole on the thread that owns
// the controls and returns when it is done. Texts are UTF-8 (paths are the
// file system's own bytes).
class Dialog {
 public:
  virtual ~Dialog() = default;

  virtual void SetText(int id, std::string_view text) = 0;
  virtual std::string GetText(int id) = 0;
  virtual void Enable(int id, bool on) = 0;
  virtual void ShowMessage(std::string_view text, MessageStyle style) = 0;

  // Runs `step` whole on the controls' thread, so that a sequence of field
  // and list operations (adding a finding, taking the log's snapshot) cannot
  // interleave with anything else that touches them.
  virtual void Exclusive(const std::function<void()>& step) = 0;

  // The result list. Touch it only inside Exclusive() or on the controls' own
  // thread.
  virtual ResultList& List() = 0;

  // The front end's pacing: the window pauses between entries and findings
  // so that it stays responsive; a terminal scan need not.
  virtual void Pace(int milliseconds) = 0;
};

}  // namespace drevlin
