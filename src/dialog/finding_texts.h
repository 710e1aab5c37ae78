#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rating/verdict.h"
#include "scan/finding.h"
#include "text/language.h"

// How a finding reads in the result list: the texts both windows show.
namespace drevlin {

// "45%": the number as computed (above 100 too), then '%'.
std::string PercentText(std::int32_t percent);

// " 低", " 中" or " 高", each with its leading space ("Low", "Mid",
// "High" in English); empty for kNone.
std::string_view LevelText(Level level, Language language);

// The text of one column (kColumnPath ... kColumnCompany) of a finding.
std::string ColumnText(const Finding& finding, int column, Language language);

// What hovering a row shows: the whole path, the company, the rules that
// fired (one per line) and the arithmetic of the percentage.
std::string RulesTooltip(const Finding& finding, Language language);

}  // namespace drevlin
