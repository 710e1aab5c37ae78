#include "dialog/quarantine_handler.h"

#include "platform/display_text.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "dialog/control_ids.h"
#include "dialog/dialog.h"
#include "dialog/dialog_texts.h"
#include "dialog/quarantine_texts.h"
#include "text/fill.h"
#include "text/window_texts.h"
#include "scan/run_outcome.h"
#include "scan/scan_session.h"
#include "text/error_texts.h"
#include "text/failure_texts.h"

namespace drevlin {

std::string FailedMovesMessage(const QuarantineRun& run, Language language, std::size_t maxListed) {
  // Files the user's stop left untried are no failures: the status line
  // counts them.
  const int failed = OutcomeOf(run).failed;
  if (failed == 0) return {};
  std::vector<FailureLine> listed;
  for (const QuarantineMove& move : run.moves) {
    if (move.moved || NotTried(move.error)) continue;
    if (listed.size() == maxListed) break;
    listed.push_back({DisplayText(move.source), ErrorText(move.error, language)});
  }
  return FailedMovesHeading(failed, language) + FailureList(listed, static_cast<std::size_t>(failed), language);
}

namespace {

// Every row's discovery number, sorted.
std::vector<std::int32_t> RowDiscoveries(ScanSession& session) {
  std::vector<std::int32_t> rows;
  session.Exclusive([&] {
    const FindingList& list = session.Findings();
    rows.reserve(static_cast<std::size_t>(list.Count()));
    for (int r = 0; r < list.Count(); ++r) rows.push_back(list.At(r).discovery);
  });
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

QuarantineRun RunQuarantine(ScanSession* session, const std::atomic<bool>& stop,
                            const std::function<void()>& waiting, std::vector<std::int32_t>& moved,
                            const QuarantineTried& tried) {
  ScanSession none;
  ScanSession& from = session ? *session : none;
  const std::vector<std::int32_t> before = RowDiscoveries(from);
  QuarantineRun run = QuarantineTicked(from, &stop, waiting, tried);
  // Moved are the rows that are gone: the ticked ones whose file moved and
  // the other rows of an archive moved with them. A row stays whenever its
  // file may still be in its place.
  const std::vector<std::int32_t> left = RowDiscoveries(from);
  std::set_difference(before.begin(), before.end(), left.begin(), left.end(), std::back_inserter(moved));
  return run;
}

void ShowQuarantineRun(Dialog& dialog, const QuarantineRun& run) {
  const RunOutcome outcome = OutcomeOf(run);
  const Language language = dialog.TextLanguage();
  dialog.SetText(IDC_CURRENT_FILE, QuarantineStatusText(run, language));
  if (outcome.end == RunEnd::kFailed) {
    // A quarantine folder refused for its owner or mode is a refusal, not a failure.
    const bool refused = outcome.error->Is(ErrorKind::kOwnedByOther) || outcome.error->Is(ErrorKind::kOpenToOthers);
    dialog.ShowMessage(QuarantineFailedText(*outcome.error, run.refused, language),
                       refused ? MessageStyle::kOwnedCaution : MessageStyle::kOwnedError);
    return;
  }
  std::string message = FailedMovesMessage(run, language);
  const MessageStyle style =
      outcome.failed > 0 || run.NotRecorded() > 0 ? MessageStyle::kOwnedError : MessageStyle::kOwnedCaution;
  for (const std::string& more : {NotRecordedMessage(run, language), OtherLinksMessage(run, language)}) {
    if (!more.empty()) message += (message.empty() ? "" : "\n\n") + more;
  }
  // What opening the quarantine settled or found damaged is said too, in
  // the room the failures left (at least two), so the box fits the screen.
  const auto failuresListed = std::min<std::size_t>(static_cast<std::size_t>(outcome.failed), kMaxListedInBox);
  const std::size_t room = std::max<std::size_t>(2, kMaxListedInBox - failuresListed);
  std::vector<std::string> notes;
  for (std::size_t i = 0; i < run.notes.size() && i < room; ++i) notes.push_back(NoteText(run.notes[i], language));
  if (run.notes.size() > room) notes.push_back(MoreNotesText(run.notes.size() - room, language));
  for (const std::string& note : notes) message += (message.empty() ? "" : "\n\n") + note;
  if (!message.empty()) dialog.ShowMessage(message, style);
}

}  // namespace drevlin
