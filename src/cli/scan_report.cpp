#include "cli/scan_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/terminal_text.h"
#include "scan/json_fields.h"
#include "scan/scan_session.h"

namespace drevlin::cli {

namespace {

using nlohmann::json;

std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t shown = DisplayWidth(text);
  if (shown < width) out.append(width - shown, ' ');
  return out;
}

// The rules that fired, in firing order, and the divisor of the percentage.
void PutRules(json& item, const Verdict& verdict) {
  item["rules"] = RuleHitsJson(verdict.hits);
  // Only a hostile section table fires more rules than a verdict keeps.
  if (verdict.omittedHits > 0) {
    item["rules_omitted"] = {{"count", verdict.omittedHits}, {"points", verdict.omittedPoints}};
  }
  item["divisor"] = verdict.divisor;
}

}  // namespace

ScanReport TakeReport(ScanSession& session, std::string folder) {
  ScanReport report;
  report.folder = std::move(folder);
  session.Exclusive([&] {
    const FindingList& list = session.Findings();
    for (int r = 0; r < list.Count(); ++r) report.findings.push_back(list.At(r));
    const ScanSummary summary = session.Summary();
    report.scanned = summary.scanned;
    report.suspicious = summary.suspicious;
    report.unreadable = summary.unreadable;
  });
  return report;
}

std::string_view LevelWord(Level level) {
  switch (level) {
    case Level::kLow: return "low";
    case Level::kMedium: return "medium";
    case Level::kHigh: return "high";
    case Level::kNone: break;
  }
  return {};
}

namespace {

json FindingObject(const Finding& f) {
  json item = json::object();
  PutExactText(item, "path", f.path);
  item["percent"] = f.Percent();
  item["level"] = std::string(LevelWord(f.verdict.level));
  item["company"] = f.verdict.company;
  PutRules(item, f.verdict);
  return item;
}

// The document's head: the folder, the totals and whether it was stopped.
json Totals(const ScanReport& report) {
  json document = json::object();
  PutExactText(document, "folder", report.folder);
  document["scanned"] = report.scanned;
  document["suspicious"] = report.suspicious;
  document["interrupted"] = report.interrupted;
  return document;
}

json UnreadableArray(const ScanReport& report) {
  json unreadable = json::array();
  for (const UnreadableEntry& e : report.unreadable) {
    json item = json::object();
    PutExactText(item, "path", e.path);
    item["folder"] = e.folder;
    item["error"] = e.error.message();
    unreadable.push_back(std::move(item));
  }
  return unreadable;
}

}  // namespace

std::string FormatJsonLine(const Finding& finding) {
  return FindingObject(finding).dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string FormatJsonSummary(const ScanReport& report) {
  json summary = Totals(report);
  summary["unreadable"] = UnreadableArray(report);
  return summary.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string FormatJson(const ScanReport& report) {
  json document = Totals(report);
  json findings = json::array();
  for (const Finding& f : report.findings) findings.push_back(FindingObject(f));
  document["findings"] = std::move(findings);
  document["unreadable"] = UnreadableArray(report);
  if (report.quarantine) {
    json moves = json::array();
    for (const QuarantineMove& m : *report.quarantine) {
      json item = json::object();
      PutExactText(item, "path", m.source);
      item["moved"] = m.moved;
      if (m.moved) {
        PutExactText(item, "destination", m.destination);
      } else {
        item["error"] = m.error;
      }
      moves.push_back(std::move(item));
    }
    document["quarantine"] = std::move(moves);
  }
  // Invalid bytes are shown as U+FFFD in "path"; the "_bytes" keys keep them exact.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string FormatTable(const ScanReport& report) {
  // Names come from the scanned files: escaped, so none can steer the terminal.
  constexpr std::size_t kMaxCompanyWidth = 40;
  std::size_t companyWidth = DisplayWidth("COMPANY");
  for (const Finding& f : report.findings) {
    companyWidth = std::max(companyWidth, DisplayWidth(EscapeForTerminal(f.verdict.company)));
  }
  companyWidth = std::min(companyWidth, kMaxCompanyWidth);

  std::string out;
  if (!report.findings.empty()) {
    out += PadRight("PERCENT", 9) + PadRight("LEVEL", 8) + PadRight("COMPANY", companyWidth + 2) + "PATH\n";
    for (const Finding& f : report.findings) {
      std::string percent = std::to_string(f.Percent()) + "%";
      if (percent.size() < 7) percent.insert(0, 7 - percent.size(), ' ');
      const std::string company = FitToWidth(EscapeForTerminal(f.verdict.company), companyWidth);
      out += percent + "  " + PadRight(LevelWord(f.verdict.level), 8) + PadRight(company, companyWidth + 2) +
             EscapeForTerminal(f.path) + "\n";
    }
    out += "\n";
  }
  out += "Scanned " + std::to_string(report.scanned) + " files; " + std::to_string(report.suspicious) +
         " suspicious.\n";
  if (report.interrupted) out += "Interrupted: the scan was stopped before it covered the whole folder.\n";
  if (report.quarantine) {
    for (const QuarantineMove& m : *report.quarantine) {
      out += m.moved ? "quarantined: " + EscapeForTerminal(m.source) + " -> " + EscapeForTerminal(m.destination) + "\n"
                     : "NOT quarantined: " + EscapeForTerminal(m.source) + " (" + m.error + ")\n";
    }
  }
  return out;
}

}  // namespace drevlin::cli
