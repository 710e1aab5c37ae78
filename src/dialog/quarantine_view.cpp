/*
 * Turns quarantine records, notes and the results of restores, deletes and markings into the text
 * a window shows. The functions keep no state: each builds its string from its arguments and the
 * language. The result texts share one pattern: a run that failed as a whole gives only its
 * reason, otherwise the counts come first, then a capped list of failures, then the notes.
 * MarkSafeResultText wraps RestoreResultText, which gets the reason for each file from
 * RestoreReasonText.
 */
#include "dialog/quarantine_view.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "dialog/finding_texts.h"
#include "platform/display_text.h"
#include "scan/run_outcome.h"
#include "text/fill.h"
#include "text/error_texts.h"
#include "text/failure_texts.h"

namespace drevlin {

std::vector<QuarantineRecord> SortedHeld(std::vector<QuarantineRecord> held, HeldOrder order) {
  if (order == HeldOrder::kPercent) {
    // The comparison must be strict: with >=, equal records would each come before the other,
    // which std::stable_sort does not allow.
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.percent > b.percent; });
  } else {
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.time > b.time; });
  }
  return held;
}

std::string LocalTimeText(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
#ifdef _WIN32
  // The two platform calls take their arguments in opposite order and report success differently:
  // localtime_s returns 0, localtime_r a non-null pointer.
  const bool converted = ::localtime_s(&local, &time) == 0;
#else
  const bool converted = ::localtime_r(&time, &local) != nullptr;
#endif
  // A time the platform cannot convert gives an empty text, so the column stays blank instead of
  // showing a made-up date.
  if (!converted) return {};
  // Room for the widest case: six ints of up to 11 characters, five separators and the terminator
  // come to 72 bytes.
  char text[80];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 4 print as 2024-05.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// The case numbers follow the order of kHeldHeadings, so a column moved there must move here too.
// A column outside 0 to 3 gives an empty text.
std::string HeldColumnText(const QuarantineRecord& record, int column, bool gone, Language language) {
  switch (column) {
    case 0:
      return gone ? std::string(TextOf(HeldText::kGoneMark, language)) + DisplayText(record.stored)
                  : DisplayText(record.stored);
    case 1:
      return LocalTimeText(record.time);
    case 2:
      return PercentText(record.percent);
    case 3:
      return DisplayText(record.original);
    default:
      return {};
  }
}

std::string HeldToolTipText(const QuarantineRecord& record, Language language, std::size_t maxListed) {
  std::string text = DisplayText(record.original);
  if (record.members.empty()) return text;
  text += '\n';
  text += TextOf(HeldText::kMembersHeading, language);
  const std::size_t listed = std::min(record.members.size(), maxListed);
  for (std::size_t i = 0; i < listed; ++i) {
    text += '\n' + PercentText(record.members[i].percent) + "  " + DisplayText(record.members[i].member);
  }
  // Adds the members cut here to those the record itself counts as left out: 25 members with
  // maxListed 20 and membersLeftOut 3 give 8.
  if (const std::uint64_t more = record.members.size() - listed + record.membersLeftOut; more > 0) {
    text += '\n' + Fill(TextOf(HeldText::kMoreMembers, language), {std::to_string(more)});
  }
  return text;
}

std::vector<std::string> GoneStoredNames(const QuarantineListing& listing) {
  std::vector<std::string> gone;
  for (const QuarantineNote& note : listing.notes) {
    if (note.kind == NoteKind::kStoredFileGone) gone.push_back(note.stored);
  }
  return gone;
}

std::string HeldSummaryText(const QuarantineListing& listing, Language language) {
  if (listing.error) {
    return Fill(TextOf(HeldText::kCannotRead, language), {ErrorText(*listing.error, listing.refused, language)});
  }
  // A record whose file is gone holds nothing: it is counted apart.
  const std::size_t gone = GoneStoredNames(listing).size();
  // The min keeps the unsigned subtraction from wrapping if there are more gone notes than
  // records: 10 held and 2 gone give 8, while 1 held and 2 gone give 0, not a huge number.
  const std::size_t present = listing.held.size() - std::min(gone, listing.held.size());
  std::string text =
      Fill(TextOf(HeldText::kHolds, language), {DisplayText(listing.folder), std::to_string(present)});
  if (gone > 0) text += Fill(TextOf(HeldText::kGoneApart, language), {std::to_string(gone)});
  return text;
}

// Sorts the notes into five counts, then joins the phrases of those above zero. With 2 files gone
// and 1 move settled, the line is the start, two phrases with one join between them, and the end.
std::string NotesLineText(const std::vector<QuarantineNote>& notes, Language language) {
  int skipped = 0, gone = 0, settled = 0, unsettled = 0, temporary = 0;
  for (const QuarantineNote& note : notes) {
    switch (note.kind) {
      case NoteKind::kStoredFileGone:
        ++gone;
        break;
      case NoteKind::kCutShortNotAFile:
      case NoteKind::kCutShortUndone:
      case NoteKind::kCutShortCompleted:
        ++settled;
        break;
      case NoteKind::kCutShortUnsettled:
      case NoteKind::kCutShortSecondCopy:
      case NoteKind::kCutShortStoredUnreadable:
      case NoteKind::kCutShortNotRecorded:
        ++unsettled;
        break;
      case NoteKind::kTemporaryNotRemoved:
        ++temporary;
        break;
      // A note kind without a case of its own lands here, so a new NoteKind is reported as skipped
      // until it is given one.
      default:  // the damaged lines
        ++skipped;
        break;
    }
  }
  std::vector<std::string> parts;
  const auto part = [&](int count, HeldText id) {
    if (count > 0) parts.push_back(Fill(TextOf(id, language), {std::to_string(count)}));
  };
  // The order of these calls is the order of the phrases in the line.
  part(gone, HeldText::kNotesGone);
  part(skipped, HeldText::kNotesSkipped);
  part(unsettled, HeldText::kNotesUnsettled);
  part(settled, HeldText::kNotesSettled);
  part(temporary, HeldText::kNotesTemporary);
  if (parts.empty()) return {};
  std::string line(TextOf(HeldText::kNotesStart, language));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) line += TextOf(HeldText::kNotesJoin, language);
    line += parts[i];
  }
  return line + std::string(TextOf(HeldText::kNotesEnd, language));
}

std::string NotesWholeText(const std::vector<QuarantineNote>& notes, Language language) {
  std::string whole;
  for (const QuarantineNote& note : notes) whole += (whole.empty() ? "" : "\n") + NoteText(note, language);
  return whole;
}

std::string RestoreReasonText(const Error& error, RestoreTarget target, Language language) {
  if (error.Is(std::errc::file_exists)) {
    // Never blame the other place, nor suggest the command just used.
    return std::string(TextOf(
        target == RestoreTarget::kChosenFolder ? HeldText::kChosenFolderHasIt : HeldText::kOriginalHasIt, language));
  }
  return ErrorText(error, language);
}

std::string DeleteResultText(const DeleteRun& run, bool dropped, Language language) {
  // An error with no results means nothing was attempted that could be counted, so the reason
  // stands alone. With results, the counts are given first and the error follows them.
  if (run.error && run.results.empty()) {
    return Fill(TextOf(HeldText::kCannotDelete, language), {ErrorText(*run.error, run.refused, language)});
  }
  const int failed = run.Failed();
  const int done = static_cast<int>(run.results.size()) - failed;
  std::string text =
      Fill(TextOf(dropped ? HeldText::kRecordsDropped : HeldText::kFilesDeleted, language), {std::to_string(done)});
  if (run.error) text += "\n" + ErrorText(*run.error, run.refused, language);
  if (failed > 0) {
    text += "\n" + Fill(TextOf(dropped ? HeldText::kRecordsNotDropped : HeldText::kFilesNotDeleted, language),
                        {std::to_string(failed)});
    std::vector<FailureLine> listed;
    for (const auto& result : run.results) {
      if (result.deleted) continue;
      // Only the list is cut at 20. FailureList still receives the full failed count, so 23
      // failures are passed as 20 lines and a total of 23.
      if (listed.size() == 20) break;
      listed.push_back({result.stored, ErrorText(result.error, language)});
    }
    text += FailureList(listed, static_cast<std::size_t>(failed), language);
  }
  for (const QuarantineNote& note : run.notes) text += "\n\n" + NoteText(note, language);
  return text;
}

// A marking error ends the text at once, as no restore follows it. A null restore leaves just the
// count of marked files.
std::string MarkSafeResultText(const HeldWork::Marking& marking, const RestoreRun* restore, Language language) {
  if (marking.error) {
    return Fill(TextOf(HeldText::kCannotMarkSafe, language), {ErrorText(*marking.error, marking.refused, language)});
  }
  std::string text = Fill(TextOf(HeldText::kMarkedSafe, language), {std::to_string(marking.marked)});
  if (restore == nullptr) return text;
  text += "\n" + RestoreResultText(*restore, RestoreTarget::kOriginal, language);
  // The reminder that the marks stay is added when a file failed to go back or the restore ended
  // before any result. Files a stop left untried do not bring it on by themselves.
  if (OutcomeOf(*restore).failed > 0 || (restore->error && restore->results.empty())) {
    text += "\n\n" + std::string(TextOf(HeldText::kMarkKept, language));
  }
  return text;
}

std::string MarkSafeQuestionText(std::size_t count, Language language) {
  return Fill(TextOf(HeldText::kMarkSafeQuestion, language), {std::to_string(count)});
}

std::string DeleteQuestionText(std::size_t count, Language language) {
  return Fill(TextOf(HeldText::kDeleteQuestion, language), {std::to_string(count)});
}

std::string DropQuestionText(std::size_t count, Language language) {
  return Fill(TextOf(HeldText::kDropQuestion, language), {std::to_string(count)});
}

std::string RestoreResultText(const RestoreRun& run, RestoreTarget target, Language language) {
  // A manifest that could not record a file given back ends the run, but
  // what was restored before is still said.
  if (run.error && !run.error->Is(ErrorKind::kRestoredNotRecorded)) {
    return Fill(TextOf(HeldText::kCannotRestore, language), {ErrorText(*run.error, run.refused, language)});
  }
  // Files a stop left untried are no failures: they are counted apart.
  const RunOutcome outcome = OutcomeOf(run);
  std::string text = Fill(TextOf(HeldText::kRestored, language), {std::to_string(outcome.done)});
  if (outcome.notTried > 0) {
    text += Fill(TextOf(HeldText::kRestoreStopped, language), {std::to_string(outcome.notTried)});
  }
  // Only kRestoredNotRecorded can still be set here, since any other error returned above.
  if (run.error) text += "\n" + ErrorText(*run.error, language);
  if (outcome.failed > 0) {
    text += "\n" + Fill(TextOf(HeldText::kNotRestored, language), {std::to_string(outcome.failed)});
    std::vector<FailureLine> listed;
    for (const RestoreResult& result : run.results) {
      // Skips what OutcomeOf does not count as failed, so the lines listed agree with the number
      // in the heading.
      if (result.restored || NotTried(result.error)) continue;
      if (listed.size() == kMaxListedInBox) break;
      // The arrow and target appear only when the result has a destination; otherwise the stored
      // name stands alone.
      const std::string where = result.destination.empty()
                                    ? DisplayText(result.stored)
                                    : DisplayText(result.stored) + " -> " + DisplayText(result.destination);
      listed.push_back({where, RestoreReasonText(result.error, target, language)});
    }
    text += FailureList(listed, static_cast<std::size_t>(outcome.failed), language);
  }
  // What opening the quarantine settled or found damaged is said too, in
  // the room the failures left, so the box fits the screen.
  const std::size_t room = std::max<std::size_t>(
      2, kMaxListedInBox - std::min<std::size_t>(static_cast<std::size_t>(outcome.failed), kMaxListedInBox));
  // With no failures, up to kMaxListedInBox notes fit, and each failure takes one place away. The
  // inner min stops that subtraction from wrapping below zero, and the max still leaves two notes
  // however many files failed.
  for (std::size_t i = 0; i < run.notes.size() && i < room; ++i) text += "\n\n" + NoteText(run.notes[i], language);
  // Says how many notes were cut: with room for 2 and 5 notes, the number given is 3.
  if (run.notes.size() > room) {
    text += "\n\n" + Fill(TextOf(HeldText::kMoreNotes, language), {std::to_string(run.notes.size() - room)});
  }
  return text;
}

}  // namespace drevlin
