#pragma once

#include <string>

#include "rating/verdict.h"

namespace drevlin::bench {

// The i-th of many listed findings: percentages spread over the list, and
// distinct paths.
inline Verdict VerdictNumber(int i) {
  Verdict verdict;
  verdict.outcome = RatingOutcome::kListed;
  verdict.percent = 5 + (i * 37) % 120;
  verdict.level = LevelOf(verdict.percent);
  verdict.divisor = 45;
  return verdict;
}

inline std::string PathNumber(int i) {
  std::string path = "/scan/some/folder/file";  // built step by step: GCC 12 warns falsely on "literal" + string
  path += std::to_string(i);
  path += ".exe";
  return path;
}

}  // namespace drevlin::bench
