#pragma once

#include <cstdint>
#include <string>

#include "rating/verdict.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"

namespace drevlin::testing {

// The verdict of a file listed at `percent`, without rating one.
inline Verdict ListedVerdict(std::int32_t percent, std::string company = {}) {
  Verdict verdict;
  verdict.outcome = RatingOutcome::kListed;
  verdict.percent = percent;
  verdict.level = LevelOf(percent);
  verdict.company = std::move(company);
  return verdict;
}

// Lists `path` at `percent` in `session`, as the walk does for a rated file.
inline void AddFinding(ScanSession& session, const std::string& path, std::int32_t percent) {
  ScanObserver quiet;
  session.AddFinding(path, ListedVerdict(percent), quiet);
}

}  // namespace drevlin::testing
