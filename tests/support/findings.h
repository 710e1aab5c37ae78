#pragma once

#include <sys/stat.h>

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

// The identity the rating would record for `path` (links followed, as the
// rating opens files); all zero when there is no such file.
inline FileIdentity IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size)};
}

// Lists `path` at `percent` in `session`, as the walk does for a rated file.
inline void AddFinding(ScanSession& session, const std::string& path, std::int32_t percent) {
  session.FileListed(path, ListedVerdict(percent), IdentityOf(path));
}

}  // namespace drevlin::testing
