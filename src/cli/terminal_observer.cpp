#include "cli/terminal_observer.h"

#include <cstdio>

#include "cli/progress_line.h"
#include "cli/scan_report.h"
#include "cli/terminal_text.h"
#include "platform/pause.h"
#include "platform/terminal.h"
#include "scan/pace.h"

namespace drevlin::cli {

TerminalObserver::TerminalObserver(bool showProgress, bool pace, bool streamFindings, Language language)
    : showProgress_(showProgress), pace_(pace), streamFindings_(streamFindings), language_(language) {}

void TerminalObserver::OnFileStarted(std::string_view path) {
  if (showProgress_) currentPath_ = std::string(path);
}

void TerminalObserver::OnFindingAdded(const Finding& finding, int, std::int32_t) {
  if (streamFindings_) {
    const std::string line = FormatJsonLine(finding);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);  // a reader down the pipe sees each finding at once
  }
  if (pace_) Pause(kFindingPauseMs);
}

void TerminalObserver::OnFindingAllowed(const Finding& finding, const AllowEntry& entry) {
  if (!streamFindings_ || !streamAllowed_) return;
  const std::string line = FormatJsonLine(finding, &entry);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void TerminalObserver::OnFileRated(std::int32_t number) {
  if (showProgress_) {
    // Redrawing for every file would cost more than the rating itself.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastShown_ >= std::chrono::milliseconds(100)) {
      lastShown_ = now;
      // The end of the path, which names the file; escaped, so a name cannot
      // steer the terminal; cut to the terminal's width (asked each time: it
      // may be resized), so the line never wraps and \r\033[K erases it whole.
      const std::string line =
          ProgressLine(number, DisplayText(currentPath_), static_cast<std::size_t>(StandardErrorColumns()), language_);
      std::fprintf(stderr, "\r\033[K%s", line.c_str());
      std::fflush(stderr);
      progressShown_ = true;
    }
  }
  if (pace_) Pause(kEntryPauseMs);
}

void TerminalObserver::OnFolderWalked() {
  if (pace_) Pause(kEntryPauseMs);
}

void TerminalObserver::FinishProgress() {
  if (progressShown_) std::fputs("\r\033[K", stderr);
  progressShown_ = false;
}

}  // namespace drevlin::cli
