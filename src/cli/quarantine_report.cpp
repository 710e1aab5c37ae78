#include "cli/quarantine_report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/error_texts.h"
#include "cli/scan_report.h"
#include "cli/terminal_text.h"
#include "platform/utf8.h"
#include "scan/json_fields.h"

namespace drevlin::cli {

namespace {

using nlohmann::json;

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

std::string EscapedText(std::string_view text) {
  if (kNativeEscapes == EscapeStyle::kBracketed) return EscapeForTerminal(text, kNativeEscapes);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text.substr(i));
      if (length > 0) {
        out.append(text.substr(i, length));
        i += length;
        continue;
      }
    }
    char escaped[8];
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte >= 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += static_cast<char>(byte);
    }
    ++i;
  }
  return out;
}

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
      out += UtcTimeText(record.time) + "  " + percent + "  " + EscapedText(record.stored) + " -> " +
             EscapedText(record.original) + "\n";
    }
  }
  out += std::to_string(listing.held.size()) + " file(s) in " + EscapedText(listing.folder) + ".\n";
  return out;
}

std::string FormatRestore(const RestoreRun& run, bool intoChosen) {
  std::string out;
  for (const RestoreResult& result : run.results) {
    out += result.restored ? "restored: " + EscapedText(result.stored) + " -> " + EscapedText(result.destination) + "\n"
                           : "NOT restored: " + EscapedText(result.stored) +
                                 (result.destination.empty() ? "" : " -> " + EscapedText(result.destination)) + " (" +
                                 RestoreReason(result.error, intoChosen) + ")\n";
  }
  return out;
}

std::string FormatDelete(const DeleteRun& run) {
  std::string out;
  for (const DeleteResult& result : run.results) {
    out += result.deleted ? "deleted: " + EscapedText(result.stored) + "\n"
                          : "NOT deleted: " + EscapedText(result.stored) + " (" + ErrorText(result.error) + ")\n";
  }
  return out;
}

}  // namespace drevlin::cli
