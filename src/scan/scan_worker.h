#pragma once

#include <functional>

#include "scan/scan_control.h"

namespace drevlin {

class Dialog;

// Shown when the scan's buffer cannot be had; the scan does not start.
inline constexpr std::string_view kTextOutOfMemory = "内存不足，无法扫描!";

// The body of one scan's worker thread: takes the folder from the folder
// field (the system directory when it is empty), walks it, restores the
// buttons, shows "扫描完成!" and writes the log. `restoreButtons`, asked
// inside an Exclusive step, says whether this worker may still set the
// buttons (not when a newer scan has been started); null means always.
// Returns 0.
int ScanWorkerProc(Dialog& dialog, const ScanOptions& options, const std::function<bool()>& restoreButtons = {});

// The button states of a scan running and of no scan running.
void ShowScanningButtons(Dialog& dialog);
void ShowIdleButtons(Dialog& dialog);

}  // namespace drevlin
