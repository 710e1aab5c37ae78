#include "dialog/scan_worker.h"

#include <memory>
#include <string>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "dialog/dialog_texts.h"
#include "dialog/failure_texts.h"
#include "platform/path_separator.h"
#include "platform/system_directory.h"
#include "rating/work_buffer.h"
#include "scan/scan_log.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"

namespace drevlin {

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

// Restores the buttons unless a newer scan owns them; says whether it did.
bool RestoreButtons(Dialog& dialog, const std::function<bool()>& restoreButtons) {
  bool latest = false;
  dialog.Exclusive([&] {
    latest = !restoreButtons || restoreButtons();
    if (latest) ShowIdleButtons(dialog);
  });
  return latest;
}

// Shows a scan in the dialog's fields as it goes, at the window's pace.
class DialogScanObserver : public ScanObserver {
 public:
  DialogScanObserver(Dialog& dialog, const std::function<bool()>& restoreButtons)
      : dialog_(dialog), restoreButtons_(restoreButtons) {}

  void Exclusive(const std::function<void()>& step) override { dialog_.Exclusive(step); }

  void OnFileStarted(std::string_view path) override { dialog_.SetText(IDC_CURRENT_FILE, path); }

  void OnFindingAdded(const Finding&, int, std::int32_t suspiciousCount) override {
    dialog_.SetText(IDC_SUSPICIOUS_COUNT, std::to_string(suspiciousCount));
    dialog_.Pace(PaceStep::kAfterFinding);
  }

  void OnFileRated(std::int32_t number) override {
    dialog_.SetText(IDC_SCANNED_COUNT, std::to_string(number));
    dialog_.Pace(PaceStep::kAfterEntry);
  }

  void OnFolderWalked() override { dialog_.Pace(PaceStep::kAfterEntry); }

  void OnWalkEnded(const ScanSummary&) override {
    latest_ = RestoreButtons(dialog_, restoreButtons_);
    dialog_.SetText(IDC_CURRENT_FILE, kTextScanDone);
  }

  // Failures are said out loud once the log is written, without holding up
  // the worker; the status line keeps the window's own text, and a scan
  // already replaced by a newer one keeps quiet.
  void OnScanEnded(const ScanSummary& summary) override {
    if (!latest_) return;
    const auto& unreadable = summary.unreadable;
    if (!unreadable.empty() && unreadable.front().folder && unreadable.front().path == summary.folder) {
      // The folder itself could not be opened (gone, or no rights): that is
      // the whole story, the log's failure included.
      dialog_.ShowMessage(ScanFailedText(summary.folder, unreadable.front().error), MessageStyle::kOwnedWarning);
      return;
    }
    // One box says all, so that two never stack: what could not be read,
    // then the log's failure.
    std::string message;
    if (!unreadable.empty()) message = IncompleteScanText(summary);
    if (summary.logError) {
      if (!message.empty()) message += "\n\n";
      message += LogFailedText(summary.folder + std::string(kScanLogName), summary.logError);
    }
    if (!message.empty()) dialog_.ShowMessage(message, MessageStyle::kOwnedWarning);
  }

 private:
  Dialog& dialog_;
  const std::function<bool()>& restoreButtons_;
  bool latest_ = true;  // whether this scan still owned the buttons at its end
};

}  // namespace

int ScanWorkerProc(Dialog& dialog, ScanSession& session, const std::function<bool()>& restoreButtons) {
  std::unique_ptr<WorkBuffer> buffer = WorkBuffer::Allocate();
  if (!buffer) {
    RestoreButtons(dialog, restoreButtons);
    dialog.SetText(IDC_CURRENT_FILE, kTextOutOfMemory);
    return 0;
  }

  // The worker's own copy: the field keeps its text. It is held whole, not
  // cut to a fixed size, since a shortened path would name another folder.
  std::string folderPath = dialog.GetText(IDC_SCAN_PATH);
  if (folderPath.empty()) {
    auto system = SystemDirectory();
    if (!system) {
      dialog.ShowMessage(kTextNoFolder, MessageStyle::kOwnedWarning);
      return 0;
    }
    folderPath = std::move(*system);
  }
  folderPath = WithTrailingSeparator(std::move(folderPath));

  dialog.SetText(IDC_SCANNED_COUNT, "0");
  dialog.SetText(IDC_SUSPICIOUS_COUNT, std::to_string(session.SuspiciousCount()));

  DialogScanObserver observer(dialog, restoreButtons);
  session.Run(std::move(folderPath), *buffer, observer);
  return 0;
}

}  // namespace drevlin
