#include "cli/explain.h"

#include "cli/terminal_text.h"
#include "rating/rule_table.h"
#include "text/cli_texts.h"
#include "text/list_texts.h"

namespace drevlin::cli {

namespace {

// Padded by the columns it takes, so a Chinese word lines up too.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text);
  const std::size_t shown = DisplayWidth(text);
  if (shown < width) out.append(width - shown, ' ');
  return out;
}

std::string Signed(std::int64_t points) { return (points >= 0 ? "+" : "") + std::to_string(points); }

// Outcomes that end the rating before the percentage.
bool StoppedEarly(RatingOutcome outcome) {
  return outcome != RatingOutcome::kListed && outcome != RatingOutcome::kBelowThreshold;
}

}  // namespace

std::string FormatRuleTable(Language language) {
  std::string out(CliWording(CliText::kRulesHeading, language));
  for (const RuleInfo& rule : kRuleTable) {
    out += Padded(rule.name, 6) + Padded(rule.pointsText, 12) + std::string(RuleText(rule, language)) + "\n";
  }
  out += CliWording(CliText::kRulesFormula, language);
  return out;
}

std::string FormatExplanation(std::string_view path, const Verdict& verdict, Language language,
                              const AllowEntry* allowed) {
  std::string out = DisplayText(path);
  out += CliWording(CliText::kOutcome, language);
  switch (verdict.outcome) {
    case RatingOutcome::kListed:
      out += CliSays(CliText::kOutcomeListed, language, {{"level", CliLevelText(verdict.level, language)}});
      break;
    case RatingOutcome::kBelowThreshold:
      out += CliWording(CliText::kOutcomeBelowThreshold, language);
      break;
    default:
      out += CliWording(CliText::kOutcomeNotListed, language);
      break;
  }
  if (StoppedEarly(verdict.outcome)) {
    out += OutcomeText(verdict.outcome, language);
    if (verdict.stopSection >= 0) {
      out += CliSays(CliText::kStopSection, language, {{"section", std::to_string(verdict.stopSection)}});
    }
  }
  out += "\n";
  if (allowed != nullptr) {
    out += CliSays(CliText::kExplainAllowed, language, {{"marked", MarkedSafeText(*allowed, language)}});
  }

  if (!verdict.hits.empty()) {
    out += CliWording(StoppedEarly(verdict.outcome) ? CliText::kRulesFiredBeforeStop : CliText::kRulesFired, language);
  }
  for (const RuleHit& hit : verdict.hits) {
    const RuleInfo& rule = RuleInfoOf(hit.rule);
    const std::string where =
        hit.sections > 1   ? CliSays(CliText::kHitSections, language, {{"count", std::to_string(hit.sections)}})
        : hit.section >= 0 ? CliSays(CliText::kHitSection, language, {{"section", std::to_string(hit.section)}})
                           : "";
    out += "    " + Padded(rule.name, 5) + Padded(Signed(hit.points), 7) + Padded(where, 13) +
           std::string(RuleText(rule, language)) + "\n";
  }

  if (StoppedEarly(verdict.outcome)) {
    if (!verdict.hits.empty()) {
      out += CliSays(CliText::kPointsSoFar, language, {{"points", std::to_string(verdict.points)}});
    }
    return out;
  }
  out += CliSays(CliText::kTotal, language,
                 {{"points", std::to_string(verdict.points)},
                  {"divisor", std::to_string(verdict.divisor)},
                  {"percent", std::to_string(verdict.percent)}});
  if (!verdict.company.empty()) out += CliSays(CliText::kCompany, language, {{"company", DisplayText(verdict.company)}});
  return out;
}

}  // namespace drevlin::cli
