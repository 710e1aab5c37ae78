#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dialog/window_events.h"

namespace drevlin {

class Dialog;
class ScanSession;


// The body of one scan on the window's worker: takes `folderText` (the
// folder field's text when Start was pressed; the system directory when it
// is empty), runs `session` over it and lets the session write its log.
// What happens is posted to `events` for the window, tagged with `start`;
// `dialog` is only asked to pace the walk. `lists` (what loading the
// user's lists found to say) goes with the scan's end.
void ScanWorkerProc(ScanSession& session, std::string folderText, std::uint64_t start, WindowEventQueue& events,
                    Dialog& dialog, ListNotes lists = {});

// The button states of a scan (or quarantine) running and of none running.
void ShowScanningButtons(Dialog& dialog);
void ShowIdleButtons(Dialog& dialog);

}  // namespace drevlin
