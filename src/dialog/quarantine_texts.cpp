/*
 * Words how a quarantine run went, for the status line and for the messages that list files
 * needing a remark. The way the run ended decides the status: a failed or stopped run returns
 * early, and a finished one gathers its counts piece by piece. Those counts come from OutcomeOf,
 * the remarks on links and records from the run itself.
 */
#include "dialog/quarantine_texts.h"

#include "platform/display_text.h"
#include "scan/run_outcome.h"
#include "text/error_texts.h"
#include "text/failure_texts.h"
#include "text/fill.h"
#include "text/window_texts.h"

namespace drevlin {

std::string QuarantineStatusText(const QuarantineRun& run, Language language) {
  const RunOutcome outcome = OutcomeOf(run);
  // The values are the lambda's own copies, so the views of them stay valid until Fill has built
  // its string.
  const auto say = [language](WindowText id, auto... values) {
    return Fill(TextOf(id, language), {std::string_view(values)...});
  };
  if (outcome.end == RunEnd::kFailed) return say(WindowText::kQuarantineFailed);
  if (outcome.end == RunEnd::kStopped) {
    // Stopped while another Drevlin held the quarantine, or before it began.
    if (run.moves.empty()) return say(WindowText::kQuarantineStopped);
    std::string status = say(WindowText::kQuarantineStoppedMoved, std::to_string(outcome.done));
    if (outcome.failed > 0) status += say(WindowText::kQuarantineStoppedFailed, std::to_string(outcome.failed));
    // With 4 moved, 1 failed and 5 untried all three parts appear; with no failure the middle one
    // is left out.
    return status + say(WindowText::kQuarantineStoppedNotTried, std::to_string(outcome.notTried));
  }
  std::string status = say(WindowText::kQuarantineDone);
  if (run.moves.empty()) return status + say(WindowText::kNothingTicked);
  status += say(WindowText::kQuarantinedCount, std::to_string(outcome.done));
  status += OtherLinksText(run, language);
  if (outcome.failed > 0) status += say(WindowText::kNotQuarantinedCount, std::to_string(outcome.failed));
  if (const int unrecorded = run.NotRecorded(); unrecorded > 0) {
    status += say(WindowText::kNotRecordedCount, std::to_string(unrecorded));
  }
  return status;
}

std::string QuarantineProgressText(int tried, int total, Language language) {
  return Fill(TextOf(WindowText::kQuarantineProgress, language), {std::to_string(tried), std::to_string(total)});
}

// Sums over moved files only. Two files with 2 and 3 other links give the values 2 and 5; a single
// file with 3 gives just 3, in a wording of its own.
std::string OtherLinksText(const QuarantineRun& run, Language language) {
  std::uint64_t links = 0;
  int files = 0;
  for (const QuarantineMove& move : run.moves) {
    if (!move.moved || move.otherLinks == 0) continue;
    links += move.otherLinks;
    ++files;
  }
  if (files == 0) return {};
  if (files == 1) return Fill(TextOf(WindowText::kOtherLinksOfOne, language), {std::to_string(links)});
  return Fill(TextOf(WindowText::kOtherLinksOfMany, language), {std::to_string(files), std::to_string(links)});
}

// The header is added with the first file found, so an empty text means there is none, and
// ShowQuarantineRun then leaves the message out.
std::string NotRecordedMessage(const QuarantineRun& run, Language language) {
  std::string text;
  for (const QuarantineMove& move : run.moves) {
    if (!move.notRecorded) continue;
    if (text.empty()) text = TextOf(WindowText::kNotRecordedHeader, language);
    text += "\n" + DisplayText(move.source) + "\n    " + ErrorText(*move.notRecorded, language);
  }
  return text;
}

std::string OtherLinksMessage(const QuarantineRun& run, Language language) {
  std::string text;
  for (const QuarantineMove& move : run.moves) {
    // The same test as in OtherLinksText, so the files listed here are the ones counted in the
    // status line.
    if (!move.moved || move.otherLinks == 0) continue;
    if (text.empty()) text = TextOf(WindowText::kOtherLinksHeader, language);
    text += "\n" + DisplayText(move.source) +
            Fill(TextOf(WindowText::kOtherLinksOfFile, language), {std::to_string(move.otherLinks)});
  }
  return text;
}

}  // namespace drevlin
