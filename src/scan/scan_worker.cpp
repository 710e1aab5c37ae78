/*
 * Carries one scan from start to end on the calling thread and keeps the dialog in step with it.
 * The work buffer is obtained first, then the folder is settled, the counts are shown and the walk
 * runs. The buttons come back before the done text and the optional log.
 */
#include "scan/scan_worker.h"

#include <memory>
#include <string>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "dialog/dialog_texts.h"
#include "platform/path_separator.h"
#include "platform/system_directory.h"
#include "rating/work_buffer.h"
#include "scan/scan_log.h"
#include "scan/scan_state.h"
#include "scan/walk_folder.h"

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

// Asking and setting the buttons form one Exclusive step, so another such step that starts a newer
// scan cannot fall between them and have its buttons overwritten.
void RestoreButtons(Dialog& dialog, const std::function<bool()>& restoreButtons) {
  dialog.Exclusive([&] {
    if (!restoreButtons || restoreButtons()) ShowIdleButtons(dialog);
  });
}

}  // namespace

int ScanWorkerProc(Dialog& dialog, const ScanOptions& options, const std::function<bool()>& restoreButtons) {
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
      dialog.ShowMessage(kTextNoFolder, MessageStyle::kUnownedExclamation);
      return 0;
    }
    folderPath = std::move(*system);
  }
  folderPath = WithTrailingSeparator(std::move(folderPath));

  dialog.SetText(IDC_SCANNED_COUNT, "0");
  dialog.SetText(IDC_SUSPICIOUS_COUNT, std::to_string(g_suspiciousCount.load()));

  WalkFolder(folderPath, *buffer, dialog);
  // Freed before the buttons can allow another scan, so this worker's buffer is not still held
  // when the next one allocates its own.
  buffer.reset();

  RestoreButtons(dialog, restoreButtons);
  dialog.SetText(IDC_CURRENT_FILE, kTextScanDone);
  if (options.writeLog) WriteScanLog(folderPath, dialog);
  return 0;
}

}  // namespace drevlin
