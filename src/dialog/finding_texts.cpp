/*
 * Puts a finding into words for the result list: one text per column, and a tooltip that shows how
 * the percentage came about. Fixed wording is looked up by language through TextOf and filled with
 * values by Fill, while paths and company names go through DisplayText first. Nothing is kept
 * between calls.
 */
#include "dialog/finding_texts.h"

#include "platform/display_text.h"

#include "dialog/columns.h"
#include "text/fill.h"
#include "text/window_texts.h"

namespace drevlin {

std::string PercentText(std::int32_t percent) { return std::to_string(percent) + "%"; }

std::string_view LevelText(Level level, Language language) {
  switch (level) {
    case Level::kLow: return TextOf(WindowText::kLevelLow, language);
    case Level::kMedium: return TextOf(WindowText::kLevelMedium, language);
    case Level::kHigh: return TextOf(WindowText::kLevelHigh, language);
    case Level::kNone: break;
  }
  return {};
}

std::string ColumnText(const Finding& finding, int column, Language language) {
  switch (column) {
    case kColumnPath: return DisplayText(finding.path.Whole());
    case kColumnPercent: return PercentText(finding.Percent());
    case kColumnLevel: return std::string(LevelText(finding.verdict.level, language));
    case kColumnCompany: return DisplayText(finding.verdict.company);
    default: return {};
  }
}

std::string RulesTooltip(const Finding& finding, Language language) {
  const Verdict& v = finding.verdict;
  // The whole path first: the list's column may leave out its middle.
  std::string text = DisplayText(finding.path.Whole());
  if (!v.company.empty()) text += Fill(TextOf(WindowText::kTipCompany, language), {DisplayText(v.company)});
  text += TextOf(WindowText::kTipRules, language);
  for (const RuleHit& hit : v.hits) {
    const RuleInfo& rule = RuleInfoOf(hit.rule);
    text += '\n';
    text += rule.name;
    // Several sections are given as a count, a single one by its number. Section 0 is a real
    // number, so only a negative one means that the hit names no section.
    if (hit.sections > 1) {
      text += Fill(TextOf(WindowText::kTipSections, language), {std::to_string(hit.sections)});
    } else if (hit.section >= 0) {
      text += Fill(TextOf(WindowText::kTipSection, language), {std::to_string(hit.section)});
    }
    // to_string writes the minus itself, so only the plus is added here: 5 reads "+5" and -5 reads
    // "-5".
    text += hit.points >= 0 ? "  +" : "  ";
    text += std::to_string(hit.points);
    text += "  ";
    text += language == Language::kEnglish ? rule.english : rule.chinese;
  }
  // The percentage is the verdict's own, not worked out again from points and divisor.
  text += Fill(TextOf(WindowText::kTipArithmetic, language),
               {std::to_string(v.points), std::to_string(v.divisor), PercentText(v.percent)});
  return text;
}

}  // namespace drevlin
