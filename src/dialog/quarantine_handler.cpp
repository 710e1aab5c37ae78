#include "dialog/quarantine_handler.h"

#include <atomic>
#include <string>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "dialog/dialog_texts.h"
#include "dialog/failure_texts.h"
#include "dialog/quarantine_texts.h"
#include "scan/scan_session.h"

namespace drevlin {

std::string FailedMovesMessage(const QuarantineRun& run, std::size_t maxListed) {
  const int failed = run.Failed();
  if (failed == 0) return {};
  std::string text = std::to_string(failed) + " 个文件未能隔离，仍在原处：\n";
  std::size_t listed = 0;
  for (const QuarantineMove& move : run.moves) {
    if (move.moved) continue;
    if (listed == maxListed) {
      text += "\n……另有 " + std::to_string(static_cast<std::size_t>(failed) - listed) + " 个";
      break;
    }
    text += "\n" + move.source + "\n    " + ErrorText(move.error);
    ++listed;
  }
  return text;
}

QuarantineRun OnQuarantine(Dialog& dialog, ScanSession* session) {
  // Before the first scan there is nothing to move, but the folder is made
  // all the same.
  ScanSession none;
  // The window's thread never waits for another Drevlin: it says so at
  // once and moves nothing, and the user presses again later.
  std::atomic<bool> busy{false};
  QuarantineRun run = QuarantineTicked(session ? *session : none, &busy, [&busy] { busy = true; });
  if (busy.load()) {
    dialog.SetText(IDC_CURRENT_FILE, kTextQuarantineBusy);
    dialog.ShowMessage(std::string(kTextQuarantineBusy) + (run.error ? "\n" + ErrorText(*run.error) : std::string()),
                       MessageStyle::kOwned);
    return run;
  }
  if (run.error) {
    dialog.ShowMessage("无法隔离：" + ErrorText(*run.error, run.refused), MessageStyle::kOwned);
    return run;
  }

  dialog.SetText(IDC_CURRENT_FILE, QuarantineStatusText(run));
  std::string message = FailedMovesMessage(run);
  // What opening the quarantine settled or found damaged is said too.
  for (const QuarantineNote& note : run.notes) message += (message.empty() ? "" : "\n\n") + NoteText(note);
  if (!message.empty()) dialog.ShowMessage(message, MessageStyle::kOwned);
  return run;
}

}  // namespace drevlin
