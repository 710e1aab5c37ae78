#include "cli/quarantine_report.h"

#include "cli/error_texts.h"
#include "cli/scan_report.h"
#include "cli/terminal_text.h"
#include "platform/utf8.h"
#include "scan/json_fields.h"
#include "scan/run_outcome.h"

namespace drevlin::cli {

namespace {

// Why a file was not given back; an entry in its place gets the way round
// it, never the option just used.
std::string RestoreReason(const Error& error, bool intoChosen) {
  if (error.Is(std::errc::file_exists)) {
    if (intoChosen) return "the chosen folder already has a file of that name; it is not overwritten";
    return "something is there now and is not overwritten (--restore-to DIR puts the file elsewhere)";
  }
  if (error.Is(ErrorKind::kFolderOnPathIsLink) && !intoChosen) {
    return ErrorText(error) + " (--restore-to DIR puts the file elsewhere)";
  }
  return ErrorText(error);
}

}  // namespace

std::string FormatQuarantineList(const QuarantineListing& listing, bool asJson) {
  if (asJson) {
    std::string out;
    JsonWriter w(out, 2);
    w.BeginObject();
    PutExactText(w, "folder", listing.folder);
    w.Key("held");
    w.BeginArray();
    for (const QuarantineRecord& record : listing.held) PutListedRecord(w, record, LevelWord(LevelOf(record.percent)));
    w.EndArray();
    w.EndObject();
    return out + "\n";
  }

  std::string out;
  if (!listing.held.empty()) {
    out += "WHEN (UTC)            PERCENT  STORED AS -> ORIGINAL PATH\n";
    for (const QuarantineRecord& record : listing.held) {
      std::string percent = std::to_string(record.percent) + "%";
      percent.insert(0, percent.size() < 7 ? 7 - percent.size() : 0, ' ');
      out += UtcTimeText(record.time) + "  " + percent + "  " + DisplayText(record.stored) + " -> " +
             DisplayText(record.original) + "\n";
    }
  }
  out += std::to_string(listing.held.size()) + " file(s) in " + DisplayText(listing.folder) + ".\n";
  return out;
}

std::string QuarantineTotalLine(const std::vector<QuarantineMove>& moves) {
  const RunOutcome outcome = OutcomeOfMoves(moves);
  if (outcome.end == RunEnd::kStopped) {
    return "Quarantine interrupted: " + std::to_string(outcome.done) + " file(s) quarantined, " +
           std::to_string(outcome.failed) + " failed, " + std::to_string(outcome.notTried) +
           " not tried (they stay where they are).\n";
  }
  std::string line = "Quarantined " + std::to_string(outcome.done) + " file(s)";
  if (outcome.failed > 0) line += "; " + std::to_string(outcome.failed) + " could not be quarantined";
  return line + ".\n";
}

std::string FormatRestore(const RestoreRun& run, bool intoChosen) {
  std::string out;
  for (const RestoreResult& result : run.results) {
    if (!result.restored && NotTried(result.error)) continue;
    out += result.restored ? "restored: " + DisplayText(result.stored) + " -> " + DisplayText(result.destination) + "\n"
                           : "NOT restored: " + DisplayText(result.stored) +
                                 (result.destination.empty() ? "" : " -> " + DisplayText(result.destination)) + " (" +
                                 RestoreReason(result.error, intoChosen) + ")\n";
  }
  if (const RunOutcome outcome = OutcomeOf(run); outcome.end == RunEnd::kStopped && outcome.notTried > 0) {
    out += "Restore interrupted: " + std::to_string(outcome.done) + " file(s) restored, " +
           std::to_string(outcome.failed) + " failed, " + std::to_string(outcome.notTried) + " not tried.\n";
  }
  return out;
}

std::string FormatDelete(const DeleteRun& run) {
  std::string out;
  for (const DeleteResult& result : run.results) {
    out += result.deleted ? "deleted: " + DisplayText(result.stored) + "\n"
                          : "NOT deleted: " + DisplayText(result.stored) + " (" + ErrorText(result.error) + ")\n";
  }
  return out;
}

}  // namespace drevlin::cli
