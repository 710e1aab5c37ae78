/*
 * Turns a scan's field updates into one progress line on standard error: a new path is only
 * remembered, and the next scanned count draws both, so the path must be set first.
 */
#include "cli/terminal_dialog.h"

#include "dialog/control_ids.h"

namespace drevlin::cli {

TerminalDialog::TerminalDialog(bool showProgress, bool pace) : showProgress_(showProgress) { SetPacing(pace); }

void TerminalDialog::OnTextSet(int id, std::string_view text) {
  if (!showProgress_) return;
  if (id == IDC_CURRENT_FILE) {
    currentPath_ = std::string(text);
    return;
  }
  if (id != IDC_SCANNED_COUNT) return;
  // Redrawing for every file would cost more than the rating itself.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastShown_ < std::chrono::milliseconds(100)) return;
  lastShown_ = now;
  std::string shown = currentPath_;
  constexpr std::size_t kMaxShown = 60;
  // The tail is kept because it names the file: a 75-byte path becomes "..." and its last 60
  // bytes.
  if (shown.size() > kMaxShown) shown = "..." + shown.substr(shown.size() - kMaxShown);
  std::fprintf(stderr, "\r\033[K%s files scanned  %s", std::string(text).c_str(), shown.c_str());
  std::fflush(stderr);
  progressShown_ = true;
}

void TerminalDialog::FinishProgress() {
  if (progressShown_) std::fputs("\r\033[K", stderr);
  progressShown_ = false;
}

}  // namespace drevlin::cli
