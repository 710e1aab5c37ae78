#include "cli/explain.h"

#include "cli/scan_report.h"
#include "cli/terminal_text.h"
#include "rating/rule_table.h"

namespace drevlin::cli {

namespace {

std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string Signed(std::int64_t points) { return (points >= 0 ? "+" : "") + std::to_string(points); }

// Outcomes that end the rating before the percentage.
bool StoppedEarly(RatingOutcome outcome) {
  return outcome != RatingOutcome::kListed && outcome != RatingOutcome::kBelowThreshold;
}

}  // namespace

std::string FormatRuleTable() {
  std::string out = "RULE  POINTS      WHAT IT LOOKS FOR\n";
  for (const RuleInfo& rule : kRuleTable) {
    out += Padded(rule.name, 6) + Padded(rule.pointsText, 12) + std::string(rule.english) + "\n";
  }
  out +=
      "\npercent = points x 100 / (5 x D), D = 5 x sections + 25 with a resource section, 5 x sections + 10 "
      "without;\nlisted at 5 % or more: low 5-15, medium 16-35, high 36 and above.\n";
  return out;
}

std::string FormatExplanation(std::string_view path, const Verdict& verdict) {
  std::string out = DisplayText(path);
  out += "\n  outcome: ";
  switch (verdict.outcome) {
    case RatingOutcome::kListed:
      out += "listed, " + std::string(LevelWord(verdict.level));
      break;
    case RatingOutcome::kBelowThreshold:
      out += "not listed: below 5 %";
      break;
    default:
      out += "not listed: ";
      break;
  }
  if (StoppedEarly(verdict.outcome)) {
    out += OutcomeDescription(verdict.outcome);
    if (verdict.stopSection >= 0) out += " (section " + std::to_string(verdict.stopSection) + ")";
  }
  out += "\n";

  if (!verdict.hits.empty()) {
    out += StoppedEarly(verdict.outcome) ? "  rules that fired before the stop:\n" : "  rules that fired:\n";
  }
  for (const RuleHit& hit : verdict.hits) {
    const RuleInfo& rule = RuleInfoOf(hit.rule);
    std::string where = hit.sections > 1   ? std::to_string(hit.sections) + " sections"
                        : hit.section >= 0 ? "section " + std::to_string(hit.section)
                                           : "";
    out += "    " + Padded(rule.name, 5) + Padded(Signed(hit.points), 7) + Padded(where, 13) +
           std::string(rule.english) + "\n";
  }

  if (StoppedEarly(verdict.outcome)) {
    if (!verdict.hits.empty()) out += "  points so far: " + std::to_string(verdict.points) + "\n";
    return out;
  }
  out += "  total: " + std::to_string(verdict.points) + " points; divisor " + std::to_string(verdict.divisor) +
         "; percent " + std::to_string(verdict.points) + " x 100 / (5 x " + std::to_string(verdict.divisor) +
         ") = " + std::to_string(verdict.percent) + " %\n";
  if (!verdict.company.empty()) out += "  company: " + DisplayText(verdict.company) + "\n";
  return out;
}

}  // namespace drevlin::cli
