#include "dialog/quarantine_handler.h"

#include <algorithm>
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

namespace {

std::vector<std::int32_t> TickedDiscoveries(ScanSession& session) {
  std::vector<std::int32_t> ticked;
  session.Exclusive([&] {
    const FindingList& list = session.Findings();
    for (int r = 0; r < list.Count(); ++r) {
      if (list.IsTicked(r)) ticked.push_back(list.At(r).discovery);
    }
  });
  return ticked;
}

}  // namespace

QuarantineRun RunQuarantine(ScanSession* session, const std::atomic<bool>& stop,
                            const std::function<void()>& waiting, std::vector<std::int32_t>& moved) {
  ScanSession none;
  ScanSession& from = session ? *session : none;
  std::vector<std::int32_t> ticked = TickedDiscoveries(from);
  QuarantineRun run = QuarantineTicked(from, &stop, waiting);
  // Moved are the ticked rows that are gone: a row stays whenever its file
  // may still be in its place.
  std::vector<std::int32_t> left = TickedDiscoveries(from);
  std::sort(left.begin(), left.end());
  for (const std::int32_t discovery : ticked) {
    if (!std::binary_search(left.begin(), left.end(), discovery)) moved.push_back(discovery);
  }
  return run;
}

void ShowQuarantineRun(Dialog& dialog, const QuarantineRun& run) {
  if (run.interrupted && run.moves.empty()) {
    // Stopped while another Drevlin held the quarantine, or before it began.
    dialog.SetText(IDC_CURRENT_FILE, kTextQuarantineStopped);
    return;
  }
  if (run.error) {
    // A quarantine folder refused for its owner or mode is a refusal, not a failure.
    const bool refused = run.error->Is(ErrorKind::kOwnedByOther) || run.error->Is(ErrorKind::kOpenToOthers);
    dialog.ShowMessage("无法隔离：" + ErrorText(*run.error, run.refused),
                       refused ? MessageStyle::kOwnedCaution : MessageStyle::kOwnedError);
    return;
  }

  dialog.SetText(IDC_CURRENT_FILE, QuarantineStatusText(run));
  std::string message = FailedMovesMessage(run);
  const MessageStyle style = message.empty() ? MessageStyle::kOwnedCaution : MessageStyle::kOwnedError;
  // What opening the quarantine settled or found damaged is said too.
  for (const QuarantineNote& note : run.notes) message += (message.empty() ? "" : "\n\n") + NoteText(note);
  if (!message.empty()) dialog.ShowMessage(message, style);
}

}  // namespace drevlin
