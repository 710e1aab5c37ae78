#include "cli/quarantine_report.h"

#include <nlohmann/json.hpp>

#include "cli/error_texts.h"
#include "cli/scan_report.h"
#include "cli/terminal_text.h"
#include "platform/utf8.h"
#include "scan/json_fields.h"

namespace drevlin::cli {

namespace {

using nlohmann::json;

// Why a file was not given back; an entry in its place gets the way round it.
std::string RestoreReason(const Error& error) {
  if (error.Is(std::errc::file_exists)) {
    return "something is there now and is not overwritten (--restore-to DIR puts the file elsewhere)";
  }
  return ErrorText(error);
}

}  // namespace

std::string FormatQuarantineList(const QuarantineListing& listing, bool asJson) {
  if (asJson) {
    json document = json::object();
    PutExactText(document, "folder", listing.folder);
    json held = json::array();
    for (const QuarantineRecord& record : listing.held) {
      json item = json::object();
      PutRecordFields(item, record);
      item["level"] = std::string(LevelWord(LevelOf(record.percent)));
      held.push_back(std::move(item));
    }
    document["held"] = std::move(held);
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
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

std::string FormatRestore(const RestoreRun& run) {
  std::string out;
  for (const RestoreResult& result : run.results) {
    out += result.restored ? "restored: " + DisplayText(result.stored) + " -> " + DisplayText(result.destination) + "\n"
                           : "NOT restored: " + DisplayText(result.stored) +
                                 (result.destination.empty() ? "" : " -> " + DisplayText(result.destination)) + " (" +
                                 RestoreReason(result.error) + ")\n";
  }
  return out;
}

}  // namespace drevlin::cli
