#pragma once

#include <chrono>
#include <string>

#include "scan/scan_observer.h"
#include "text/language.h"

namespace drevlin::cli {

// Follows a terminal scan: progress on standard error (one line, rewritten
// in place, a few times a second) and, when asked, the window's pauses.
class TerminalObserver : public ScanObserver {
 public:
  // With `streamFindings`, each finding is printed to standard output as a
  // JSON line as soon as it is made.
  TerminalObserver(bool showProgress, bool pace, bool streamFindings, Language language);
  // Ends the progress line so later output starts on a fresh one.
  void FinishProgress();
  // With streamed findings, the findings marked safe are streamed too,
  // each saying so.
  void StreamAllowed(bool stream) { streamAllowed_ = stream; }

  void OnFileStarted(std::string_view path) override;
  void OnFindingAdded(const Finding& finding, int row, std::int32_t suspiciousCount) override;
  void OnFindingAllowed(const Finding& finding, const AllowEntry& entry) override;
  void OnFileRated(std::int32_t number) override;
  void OnFolderWalked() override;

 private:
  bool showProgress_;
  bool pace_;
  bool streamFindings_;
  bool streamAllowed_ = false;
  Language language_;
  bool progressShown_ = false;
  std::string currentPath_;
  std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace drevlin::cli
