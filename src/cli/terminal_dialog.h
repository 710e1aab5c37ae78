#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "dialog/memory_dialog.h"

namespace drevlin::cli {

// The dialog of a terminal scan: fields in memory, progress echoed to
// standard error (one line, rewritten in place, a few times a second).
class TerminalDialog : public MemoryDialog {
 public:
  TerminalDialog(bool showProgress, bool pace);
  // Ends the progress line so later output starts on a fresh one.
  void FinishProgress();

 protected:
  void OnTextSet(int id, std::string_view text) override;

 private:
  bool showProgress_;
  bool progressShown_ = false;
  std::string currentPath_;
  std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace drevlin::cli
