#include "cli/scan_report.h"

#include <algorithm>
#include <cstdio>

#include "cli/quarantine_report.h"
#include "cli/terminal_text.h"
#include "platform/utf8.h"
#include "scan/json_fields.h"
#include "scan/run_outcome.h"
#include "scan/scan_session.h"
#include "text/cli_texts.h"
#include "text/error_texts.h"
#include "text/list_texts.h"

namespace drevlin::cli {

namespace {

// Pads by terminal columns and never cuts, so a text that may be too wide has to be shortened
// first, as WriteTable does with company names.
std::string PadRight(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t shown = DisplayWidth(text);
  if (shown < width) out.append(width - shown, ' ');
  return out;
}

}  // namespace

namespace {

ScanReport Report(ScanSession& session, std::string folder, bool handOver) {
  ScanReport report;
  report.folder = std::move(folder);
  session.Exclusive([&] {
    FindingList& list = session.Findings();
    if (handOver) {
      // From the last row up, each removed once copied: never all twice.
      report.findings.reserve(static_cast<std::size_t>(list.Count()));
      for (int r = list.Count() - 1; r >= 0; --r) {
        report.findings.push_back(list.At(r));
        list.Remove(r);
      }
      std::reverse(report.findings.begin(), report.findings.end());
    } else {
      for (int r = 0; r < list.Count(); ++r) report.findings.push_back(list.At(r));
    }
    const ScanSummary summary = session.Summary();
    report.scanned = summary.scanned;
    report.suspicious = summary.suspicious;
    report.archives = summary.archives;
    report.membersRated = summary.membersRated;
    report.unreadable = summary.unreadable;
    report.allowed = summary.allowed;
    report.excludedFiles = summary.excludedFiles;
    report.excludedFolders = summary.excludedFolders;
    if (session.Options().keepAllowed) report.allowedFindings = session.Allowed();
  });
  // Shown as the findings are: highest first, in the order met among equals.
  if (report.allowedFindings) {
    std::stable_sort(report.allowedFindings->begin(), report.allowedFindings->end(),
                     [](const AllowedFinding& a, const AllowedFinding& b) {
                       return a.finding.Percent() > b.finding.Percent();
                     });
  }
  return report;
}

}  // namespace

ScanReport TakeReport(ScanSession& session, std::string folder) { return Report(session, std::move(folder), false); }

ScanReport HandOverReport(ScanSession& session, std::string folder) {
  return Report(session, std::move(folder), true);
}

// These words go into JSON and are not translated; the table uses CliLevelText instead. kNone
// gives an empty text.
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

// What a quarantined file's other hard links leave behind: they still reach
// it where they are.
std::string OtherLinksText(std::uint64_t links, Language language) {
  // Empty for no links, so the line this is inserted into says nothing about them.
  if (links == 0) return {};
  if (links == 1) return std::string(CliWording(CliText::kOneOtherLink, language));
  return CliSays(CliText::kOtherLinks, language, {{"count", std::to_string(links)}});
}

// A member's file on the disk, then its name in each archive, outermost
// first; each element's exact bytes too when any is not UTF-8 (names in
// archives are whatever bytes their archive holds).
void PutContainer(JsonWriter& w, const EntryPath& path) {
  std::vector<std::string> chain{path.OnDisk().Whole()};
  chain.insert(chain.end(), path.Members().begin(), path.Members().end());
  w.Key("container");
  w.BeginArray();
  for (const std::string& element : chain) w.String(element);
  w.EndArray();
  if (std::all_of(chain.begin(), chain.end(), [](const std::string& e) { return IsValidUtf8(e); })) return;
  w.Key("container_bytes");
  w.BeginArray();
  for (const std::string& element : chain) {
    w.BeginArray();
    for (const char c : element) w.Number(static_cast<unsigned char>(c));
    w.EndArray();
  }
  w.EndArray();
}

// Keys go in sorted order: the text is what a sorted JSON object dumps. A
// finding marked safe says when and why.
void PutFinding(JsonWriter& w, const Finding& f, const AllowEntry* allowed = nullptr) {
  w.BeginObject();
  if (allowed != nullptr) {
    w.Key("allowed");
    w.BeginObject();
    w.Key("date");
    w.String(allowed->date);
    w.Key("note");
    w.String(allowed->note);
    w.EndObject();
  }
  w.Key("company");
  w.String(f.verdict.company);
  if (f.path.InArchive()) PutContainer(w, f.path);
  w.Key("divisor");
  w.Number(f.verdict.divisor);
  w.Key("level");
  w.String(LevelWord(f.verdict.level));
  PutExactText(w, "path", f.path.Whole());
  w.Key("percent");
  w.Number(f.Percent());
  w.Key("rules");
  PutRuleHits(w, f.verdict.hits);
  w.EndObject();
}

void PutMove(JsonWriter& w, const QuarantineMove& m) {
  w.BeginObject();
  if (m.moved) PutExactText(w, "destination", m.destination);
  if (!m.moved) {
    w.Key("error");
    w.String(ErrorText(m.error, Language::kEnglish, PathsIn::kExact));
  }
  w.Key("moved");
  w.Bool(m.moved);
  // Only a file with other links has the field.
  if (m.otherLinks > 0) {
    w.Key("other_links");
    w.Number(m.otherLinks);
  }
  PutExactText(w, "path", m.source);
  if (m.notRecorded) {
    w.Key("record_error");
    w.String(ErrorText(*m.notRecorded, Language::kEnglish, PathsIn::kExact));
  }
  w.EndObject();
}

void PutQuarantine(JsonWriter& w, const std::vector<QuarantineMove>& moves) {
  w.Key("quarantine");
  w.BeginArray();
  for (const QuarantineMove& m : moves) PutMove(w, m);
  w.EndArray();
}

// The fields before "findings": how many were kept from it as marked safe
// (with --show-allowed, which), the archives opened, and how many entries
// the exclusions left alone.
void PutListCounts(JsonWriter& w, const ScanReport& report, bool withFindings) {
  w.Key("allowed");
  w.Number(report.allowed);
  if (withFindings && report.allowedFindings) {
    w.Key("allowed_findings");
    w.BeginArray();
    for (const AllowedFinding& a : *report.allowedFindings) PutFinding(w, a.finding, &a.entry);
    w.EndArray();
  }
  w.Key("archives");
  w.Number(report.archives);
  w.Key("excluded_files");
  w.Number(report.excludedFiles);
  w.Key("excluded_folders");
  w.Number(report.excludedFolders);
}

// The document's fields after "findings": the folder, whether it was
// stopped, the members rated, the moves (when asked for), the totals and
// what could not be read.
void PutTotals(JsonWriter& w, const ScanReport& report, bool withQuarantine) {
  PutExactText(w, "folder", report.folder);
  w.Key("interrupted");
  w.Bool(report.interrupted);
  w.Key("members_rated");
  w.Number(report.membersRated);
  if (withQuarantine && report.quarantine) PutQuarantine(w, *report.quarantine);
  w.Key("scanned");
  w.Number(report.scanned);
  w.Key("suspicious");
  w.Number(report.suspicious);
  w.Key("unreadable");
  w.BeginArray();
  for (const UnreadableEntry& e : report.unreadable) {
    w.BeginObject();
    w.Key("error");
    w.String(ErrorText(e.error, Language::kEnglish, PathsIn::kExact));
    w.Key("folder");
    w.Bool(e.folder);
    PutExactText(w, "path", e.path);
    w.EndObject();
  }
  w.EndArray();
}

}  // namespace

std::string FormatJsonLine(const Finding& finding, const AllowEntry* allowed) {
  std::string out;
  JsonWriter w(out, -1);
  PutFinding(w, finding, allowed);
  out += '\n';
  return out;
}

std::string FormatMoveJsonLine(const QuarantineMove& move) {
  std::string out;
  JsonWriter w(out, -1);
  PutMove(w, move);
  out += '\n';
  return out;
}

std::string FormatTableRow(const Finding& f, std::size_t companyWidth, Language language) {
  std::string percent = std::to_string(f.Percent()) + "%";
  if (percent.size() < 7) percent.insert(0, 7 - percent.size(), ' ');
  const std::string company = FitToWidth(DisplayText(f.verdict.company), companyWidth);
  return percent + "  " + PadRight(CliLevelText(f.verdict.level, language), 8) + PadRight(company, companyWidth + 2) +
         DisplayText(f.path.Whole());
}

std::string FormatJsonSummary(const ScanReport& report) {
  std::string out;
  JsonWriter w(out, -1);
  w.BeginObject();
  PutListCounts(w, report, false);
  PutTotals(w, report, false);
  w.EndObject();
  out += '\n';
  return out;
}

bool WriteJson(const ScanReport& report, const std::function<bool(std::string_view)>& write) {
  // Sent on in pieces of about this size, so the text of many findings is
  // never held whole.
  constexpr std::size_t kPiece = 64 * 1024;
  std::string out;
  JsonWriter w(out, 2);
  bool written = true;
  const auto send = [&](std::size_t atLeast) {
    if (out.size() < atLeast) return;
    written = written && write(out);
    out.clear();
  };
  w.BeginObject();
  PutListCounts(w, report, true);
  w.Key("findings");
  w.BeginArray();
  for (const Finding& f : report.findings) {
    PutFinding(w, f);
    send(kPiece);
  }
  w.EndArray();
  PutTotals(w, report, true);
  w.EndObject();
  out += '\n';
  send(0);
  return written;
}

bool WriteTable(const ScanReport& report, const std::function<bool(std::string_view)>& write, Language language) {
  // Names come from the scanned files: escaped, so none can steer the terminal.
  constexpr std::size_t kMaxCompanyWidth = 40;
  const std::string_view companyHeading = CliWording(CliText::kColumnCompany, language);
  std::size_t companyWidth = DisplayWidth(companyHeading);
  for (const Finding& f : report.findings) {
    companyWidth = std::max(companyWidth, DisplayWidth(DisplayText(f.verdict.company)));
  }
  if (report.allowedFindings) {
    for (const AllowedFinding& a : *report.allowedFindings) {
      companyWidth = std::max(companyWidth, DisplayWidth(DisplayText(a.finding.verdict.company)));
    }
  }
  companyWidth = std::min(companyWidth, kMaxCompanyWidth);
  const auto row = [&](const Finding& f) { return FormatTableRow(f, companyWidth, language); };

  // Sent on a row at a time once a piece is full: the table is never held whole.
  constexpr std::size_t kPiece = 64 * 1024;
  std::string out;
  bool written = true;
  const auto send = [&](std::size_t atLeast) {
    if (out.size() < atLeast) return;
    written = written && write(out);
    out.clear();
  };
  if (!report.findings.empty()) {
    out += PadRight(CliWording(CliText::kColumnPercent, language), 9) +
           PadRight(CliWording(CliText::kColumnLevel, language), 8) + PadRight(companyHeading, companyWidth + 2) +
           std::string(CliWording(CliText::kColumnPath, language)) + "\n";
    for (const Finding& f : report.findings) {
      out += row(f) + "\n";
      send(kPiece);
    }
    out += "\n";
  }
  if (report.allowedFindings && !report.allowedFindings->empty()) {
    out += CliWording(CliText::kMarkedSafeHeading, language);
    for (const AllowedFinding& a : *report.allowedFindings) {
      out += CliSays(CliText::kMarkedSafeRow, language,
                     {{"row", row(a.finding)}, {"marked", MarkedSafeText(a.entry, language)}});
      send(kPiece);
    }
    out += "\n";
  }
  // Archive counts only where an archive was opened: a tree without any
  // ends as it always did.
  const std::string archives =
      report.archives == 0 ? std::string()
                           : CliSays(CliText::kScannedArchives, language,
                                     {{"archives", std::to_string(report.archives)},
                                      {"members", std::to_string(report.membersRated)}});
  out += CliSays(CliText::kScannedTotals, language,
                 {{"scanned", std::to_string(report.scanned)},
                  {"archives", archives},
                  {"suspicious", std::to_string(report.suspicious)},
                  {"elapsed", report.seconds ? ElapsedText(*report.seconds, language) : std::string()}});
  if (report.interrupted) out += CliWording(CliText::kScanInterrupted, language);
  if (report.allowed > 0) {
    out += CliSays(report.allowedFindings ? CliText::kMarkedSafeTotal : CliText::kMarkedSafeTotalHidden, language,
                   {{"count", std::to_string(report.allowed)}});
  }
  if (report.excludedFiles + report.excludedFolders > 0) {
    out += CliSays(CliText::kExcludedTotal, language,
                   {{"files", std::to_string(report.excludedFiles)}, {"folders", std::to_string(report.excludedFolders)}});
  }
  if (report.quarantine) {
    for (const QuarantineMove& m : *report.quarantine) {
      // A file Ctrl-C left untried is no failure: the total counts it.
      if (!m.moved && NotTried(m.error)) continue;
      out += m.moved ? CliSays(CliText::kQuarantinedLine, language,
                               {{"source", DisplayText(m.source)},
                                {"destination", DisplayText(m.destination)},
                                {"links", OtherLinksText(m.otherLinks, language)}})
                     : CliSays(CliText::kNotQuarantinedLine, language,
                               {{"source", DisplayText(m.source)}, {"error", ErrorText(m.error, language)}});
      send(kPiece);
    }
    out += QuarantineTotalLine(*report.quarantine, language);
  }
  send(0);
  return written;
}

std::string ElapsedText(double seconds, Language language) {
  if (!(seconds >= 0)) seconds = 0;  // a clock that went back, or NaN
  // From 59.95 on, one decimal could round to "60.0" seconds, so such times go to the minutes
  // form.
  if (seconds < 59.95) {
    char tenths[32];
    std::snprintf(tenths, sizeof tenths, "%.1f", seconds);
    return CliSays(CliText::kElapsedSeconds, language, {{"seconds", tenths}});
  }
  // Rounds before splitting, so the seconds never reach 60: 119.6 becomes 120, which is 2 minutes
  // and 0 seconds.
  const auto whole = static_cast<long long>(seconds + 0.5);
  return CliSays(CliText::kElapsedMinutes, language,
                 {{"minutes", std::to_string(whole / 60)}, {"seconds", std::to_string(whole % 60)}});
}

std::string FormatTable(const ScanReport& report, Language language) {
  std::string text;
  WriteTable(
      report,
      [&](std::string_view piece) {
        // Appending cannot report a failed write, so WriteTable's result is not needed here.
        text += piece;
        return true;
      },
      language);
  return text;
}

}  // namespace drevlin::cli
