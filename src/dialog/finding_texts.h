#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rating/verdict.h"
#include "scan/finding.h"

// How a finding reads in the result list: the texts both windows show.
namespace drevlin {

// "45%": the number as computed (above 100 too), then '%'.
std::string PercentText(std::int32_t percent);

// " 低", " 中" or " 高", each with its leading space; empty for kNone.
std::string_view LevelText(Level level);

// The text of one column (kColumnPath ... kColumnCompany) of a finding.
std::string ColumnText(const Finding& finding, int column);

// What hovering a row shows: the whole path, the company, the rules that
// fired (one per line) and the arithmetic of the percentage.
std::string RulesTooltip(const Finding& finding);

}  // namespace drevlin
