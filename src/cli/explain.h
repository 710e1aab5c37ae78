#pragma once

#include <string>
#include <string_view>

#include "rating/verdict.h"
#include "scan/allow_list.h"
#include "scan/rate_entry.h"
#include "text/language.h"

namespace drevlin::cli {

// The rule table as `--list-rules` prints it: identifier, points, what the
// rule looks for.
std::string FormatRuleTable(Language language);

// How one file was rated, as `--explain` prints it: the outcome (and, for
// content the user marked safe, when and why, from `allowed`), every rule
// that fired with its points and description, the total, the divisor and
// the percentage.
std::string FormatExplanation(std::string_view path, const Verdict& verdict, Language language,
                              const AllowEntry* allowed = nullptr);

// How an archive was read, as `--explain` prints it: that it is one, whether
// it was read to its end (and if not, where and why it stopped), and each
// member that may be an image with its outcome (`rating` keeps them all).
std::string FormatArchiveExplanation(std::string_view path, const EntryRating& rating, Language language);

}  // namespace drevlin::cli
