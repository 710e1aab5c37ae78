#include "dialog/scan_worker.h"

#include <memory>
#include <string>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "dialog/window_events.h"
#include "platform/path_separator.h"
#include "platform/system_directory.h"
#include "rating/work_buffer.h"
#include "text/window_texts.h"
#include "scan/run_outcome.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"

namespace drevlin {

// Serves a quarantine as well as a scan. ShowIdleButtons is its exact reverse, so a button added
// to one belongs in the other.
void ShowScanningButtons(Dialog& dialog) {
  dialog.Enable(IDC_BTN_STOP, true);
  dialog.Enable(IDC_BTN_START, false);
  dialog.Enable(IDC_BTN_QUARANTINE, false);
}

void ShowIdleButtons(Dialog& dialog) {
  dialog.Enable(IDC_BTN_START, true);
  dialog.Enable(IDC_BTN_STOP, false);
  dialog.Enable(IDC_BTN_QUARANTINE, true);
}

namespace {

// Posts a scan's progress for the window and paces the walk; never waits
// for the window.
class PostingScanObserver : public ScanObserver {
 public:
  PostingScanObserver(WindowEventQueue& events, Dialog& dialog, std::uint64_t start, std::string given,
                      ListNotes lists)
      : events_(events), dialog_(dialog), start_(start), given_(std::move(given)), lists_(std::move(lists)) {}

  void OnFileStarted(std::string_view path) override { events_.Post(FileStarted{std::string(path)}); }

  // A finding is posted with its file's count, so that the window shows the
  // row and both counts in one step.
  void OnFindingAdded(const Finding& finding, int, std::int32_t suspiciousCount) override {
    // Held until OnFileRated or OnWalkEnded posts the batch.
    pending_.push_back(FindingAdded{finding, suspiciousCount});
    dialog_.Pace(PaceStep::kAfterFinding);
  }

  void OnFileRated(std::int32_t number) override {
    pending_.push_back(FileRated{number});
    events_.Post(std::move(pending_));
    // A moved-from vector has unspecified contents, so it is emptied before the next file adds to
    // it.
    pending_.clear();
    dialog_.Pace(PaceStep::kAfterEntry);
  }

  void OnFolderWalked() override { dialog_.Pace(PaceStep::kAfterEntry); }

  void OnWalkEnded(const ScanSummary& summary) override {
    const RunOutcome outcome = OutcomeOf(summary);
    pending_.push_back(WalkEnded{start_, outcome.error});
    events_.Post(std::move(pending_));
    pending_.clear();
  }

  void OnScanEnded(const ScanSummary& summary) override {
    events_.Post(ScanEnded{start_, summary, given_, std::move(lists_)});
  }

 private:
  WindowEventQueue& events_;
  Dialog& dialog_;
  const std::uint64_t start_;
  const std::string given_;
  ListNotes lists_;
  std::vector<WindowEvent> pending_;
};

}  // namespace

void ScanWorkerProc(ScanSession& session, std::string folderText, std::uint64_t start, WindowEventQueue& events,
                    Dialog& dialog, ListNotes lists) {
  std::unique_ptr<WorkBuffer> buffer = WorkBuffer::Allocate();
  if (!buffer) {
    // A row of the table: the view outlives the event.
    events.Post(ScanNotBegun{start, TextOf(WindowText::kOutOfMemory, dialog.TextLanguage())});
    return;
  }

  // Held whole, not cut to a fixed size, since a shortened path would name
  // another folder.
  std::string folderPath = std::move(folderText);
  if (folderPath.empty()) {
    auto system = SystemDirectory();
    if (!system) {
      events.Post(ScanHasNoFolder{});
      return;
    }
    folderPath = std::move(*system);
  }
  PostingScanObserver observer(events, dialog, start, folderPath, std::move(lists));
  folderPath = WithTrailingSeparator(std::move(folderPath));
  session.Run(std::move(folderPath), *buffer, observer);
}

}  // namespace drevlin
