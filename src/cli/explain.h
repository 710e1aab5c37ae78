#pragma once

#include <string>
#include <string_view>

#include "rating/verdict.h"
#include "text/language.h"

namespace drevlin::cli {

// The rule table as `--list-rules` prints it: identifier, points, what the
// rule looks for.
std::string FormatRuleTable(Language language);

// How one file was rated, as `--explain` prints it: the outcome, every rule
// that fired with its points and description, the total, the divisor and
// the percentage.
std::string FormatExplanation(std::string_view path, const Verdict& verdict, Language language);

}  // namespace drevlin::cli
