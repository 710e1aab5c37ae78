#include "dialog/finding_texts.h"

#include "platform/display_text.h"

#include "dialog/columns.h"

namespace drevlin {

std::string PercentText(std::int32_t percent) { return std::to_string(percent) + "%"; }

std::string_view LevelText(Level level) {
  switch (level) {
    case Level::kLow: return " 低";
    case Level::kMedium: return " 中";
    case Level::kHigh: return " 高";
    case Level::kNone: break;
  }
  return {};
}

std::string ColumnText(const Finding& finding, int column) {
  switch (column) {
    case kColumnPath: return DisplayText(finding.path.Whole());
    case kColumnPercent: return PercentText(finding.Percent());
    case kColumnLevel: return std::string(LevelText(finding.verdict.level));
    case kColumnCompany: return DisplayText(finding.verdict.company);
    default: return {};
  }
}

std::string RulesTooltip(const Finding& finding) {
  const Verdict& v = finding.verdict;
  // The whole path first: the list's column may leave out its middle.
  std::string text = DisplayText(finding.path.Whole());
  if (!v.company.empty()) text += "\n公司名称: " + DisplayText(v.company);
  text += "\n触发的规则:";
  for (const RuleHit& hit : v.hits) {
    const RuleInfo& rule = RuleInfoOf(hit.rule);
    text += '\n';
    text += rule.name;
    if (hit.sections > 1) {
      text += " [" + std::to_string(hit.sections) + " 个节]";
    } else if (hit.section >= 0) {
      text += " [节 " + std::to_string(hit.section) + "]";
    }
    text += hit.points >= 0 ? "  +" : "  ";
    text += std::to_string(hit.points);
    text += "  ";
    text += rule.chinese;
  }
  text += "\n" + std::to_string(v.points) + " 分 × 100 / (5 × " + std::to_string(v.divisor) + ") = " +
          PercentText(v.percent);
  return text;
}

}  // namespace drevlin
