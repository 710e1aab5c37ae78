#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace drevlin {

class Dialog;
class ScanSession;

// Shown when the scan's buffer cannot be had; the scan does not start.
inline constexpr std::string_view kTextOutOfMemory = "内存不足，无法扫描!";

// The body of one scan's worker thread: takes the folder from the folder
// field (the system directory when it is empty), runs `session` over it
// while the dialog follows, restores the buttons, shows "扫描完成!" (and a
// message when something could not be read) and lets the session write its
// log. `restoreButtons`, asked inside an Exclusive
// step, says whether this worker may still set the buttons (not when a newer
// scan has been started); null means always. Returns 0.
int ScanWorkerProc(Dialog& dialog, ScanSession& session, const std::function<bool()>& restoreButtons = {});

// The button states of a scan running and of no scan running.
void ShowScanningButtons(Dialog& dialog);
void ShowIdleButtons(Dialog& dialog);

}  // namespace drevlin
