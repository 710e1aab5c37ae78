/*
 * Formats what the quarantine holds and how moving, restoring and deleting went, as text for the
 * caller to print. Each function reads a finished listing or run and changes nothing, so no call
 * depends on another. Totals come from a RunOutcome worked out from the results, which is also how
 * a stopped run is told from a completed one. The listing alone has a JSON form; the rest is
 * worded in the chosen language.
 */
#include "cli/quarantine_report.h"

#include "cli/scan_report.h"
#include "cli/terminal_text.h"
#include "platform/utf8.h"
#include "scan/json_fields.h"
#include "scan/run_outcome.h"
#include "text/cli_texts.h"
#include "text/error_texts.h"

namespace drevlin::cli {

namespace {

// Why a file was not given back; an entry in its place gets the way round
// it, never the option just used.
std::string RestoreReason(const Error& error, bool intoChosen, Language language) {
  // Tested before the general wording, so a name already taken at the destination gets advice that
  // depends on whether the user had chosen the folder.
  if (error.Is(std::errc::file_exists)) {
    return std::string(
        CliWording(intoChosen ? CliText::kRestoreChosenHasName : CliText::kRestoreSomethingThere, language));
  }
  // Suggesting another folder helps just when none was chosen; with one chosen, the same error
  // falls through to its plain text below.
  if (error.Is(ErrorKind::kFolderOnPathIsLink) && !intoChosen) {
    return CliSays(CliText::kRestoreElsewhere, language, {{"reason", ErrorText(error, language)}});
  }
  return ErrorText(error, language);
}

// What follows a held archive's path: how many of its members were listed.
std::string MembersListedText(const QuarantineRecord& record, Language language) {
  // A record may hold part of an archive's member list, so the ones left out are added back: 100
  // recorded and 20 left out are reported as 120. A sum of zero adds nothing after the path.
  const std::uint64_t count = record.members.size() + record.membersLeftOut;
  if (count == 0) return {};
  if (count == 1) return std::string(CliWording(CliText::kHeldOneMember, language));
  return CliSays(CliText::kHeldMembers, language, {{"count", std::to_string(count)}});
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  // Measured in display columns rather than bytes, since translated headings may hold wide
  // characters. Text that is too wide is returned uncut and unpadded.
  const std::size_t shown = DisplayWidth(text);
  if (shown < width) out.append(width - shown, ' ');
  return out;
}

}  // namespace

std::string FormatQuarantineList(const QuarantineListing& listing, bool asJson, Language language) {
  if (asJson) {
    std::string out;
    // The writer fills `out` as it goes, so `out` is complete only after the closing EndObject.
    // `language` plays no part in this branch.
    JsonWriter w(out, 2);
    w.BeginObject();
    PutExactText(w, "folder", listing.folder);
    w.Key("held");
    w.BeginArray();
    // The level is worked out from the recorded percent at the time of listing.
    for (const QuarantineRecord& record : listing.held) PutListedRecord(w, record, LevelWord(LevelOf(record.percent)));
    w.EndArray();
    w.EndObject();
    return out + "\n";
  }

  std::string out;
  // With nothing held the headings are skipped, and the count line at the end is the whole output.
  if (!listing.held.empty()) {
    // A time takes 20 columns and a percent 7, each with two spaces after it.
    out += PadRight(CliWording(CliText::kHeldWhen, language), 22) +
           PadRight(CliWording(CliText::kHeldPercent, language), 9) +
           std::string(CliWording(CliText::kHeldStoredAs, language)) + "\n";
    for (const QuarantineRecord& record : listing.held) {
      std::string percent = std::to_string(record.percent) + "%";
      // Right-aligns the figure in 7 columns: "87%" is 3 characters and gets four spaces in front.
      // Counting characters is enough here because the text is plain ASCII, and the comparison
      // keeps the unsigned subtraction from wrapping.
      percent.insert(0, percent.size() < 7 ? 7 - percent.size() : 0, ' ');
      out += UtcTimeText(record.time) + "  " + percent + "  " + DisplayText(record.stored) + " -> " +
             DisplayText(record.original) + MembersListedText(record, language) + "\n";
    }
  }
  out += CliSays(CliText::kHeldCount, language,
                 {{"count", std::to_string(listing.held.size())}, {"folder", DisplayText(listing.folder)}});
  return out;
}

std::string QuarantineTotalLine(const std::vector<QuarantineMove>& moves, Language language) {
  const RunOutcome outcome = OutcomeOfMoves(moves);
  const std::string done = std::to_string(outcome.done);
  const std::string failed = std::to_string(outcome.failed);
  // A stop is checked before failures, so a stopped run with failures still reports all three
  // counts, the untried files among them.
  if (outcome.end == RunEnd::kStopped) {
    return CliSays(CliText::kQuarantineStopped, language,
                   {{"done", done}, {"failed", failed}, {"untried", std::to_string(outcome.notTried)}});
  }
  return CliSays(outcome.failed > 0 ? CliText::kQuarantinedTotalFailed : CliText::kQuarantinedTotal, language,
                 {{"done", done}, {"failed", failed}});
}

std::string FormatRestore(const RestoreRun& run, Language language, bool intoChosen) {
  std::string out;
  for (const RestoreResult& result : run.results) {
    // Names the run never reached are left out here and counted once after the loop. `restored` is
    // tested first, so the error is consulted just for names that were not restored.
    if (!result.restored && NotTried(result.error)) continue;
    if (result.restored) {
      out += CliSays(CliText::kRestoredLine, language,
                     {{"stored", DisplayText(result.stored)}, {"destination", DisplayText(result.destination)}});
      continue;
    }
    // The arrow is part of the value, so a result without a destination shows no stray arrow.
    const std::string destination = result.destination.empty() ? "" : " -> " + DisplayText(result.destination);
    out += CliSays(CliText::kNotRestoredLine, language,
                   {{"stored", DisplayText(result.stored)},
                    {"destination", destination},
                    {"reason", RestoreReason(result.error, intoChosen, language)}});
  }
  // Both conditions matter: a run stopped when no name was left untried gets no extra line, since
  // each of its results is already listed above.
  if (const RunOutcome outcome = OutcomeOf(run); outcome.end == RunEnd::kStopped && outcome.notTried > 0) {
    out += CliSays(CliText::kRestoreStopped, language,
                   {{"done", std::to_string(outcome.done)},
                    {"failed", std::to_string(outcome.failed)},
                    {"untried", std::to_string(outcome.notTried)}});
  }
  return out;
}

std::string FormatDelete(const DeleteRun& run, Language language) {
  std::string out;
  for (const DeleteResult& result : run.results) {
    // Unlike a restore, no result is skipped and no total follows, so an empty run gives an empty
    // string.
    out += result.deleted ? CliSays(CliText::kDeletedLine, language, {{"stored", DisplayText(result.stored)}})
                          : CliSays(CliText::kNotDeletedLine, language,
                                    {{"stored", DisplayText(result.stored)},
                                     {"reason", ErrorText(result.error, language)}});
  }
  return out;
}

}  // namespace drevlin::cli
