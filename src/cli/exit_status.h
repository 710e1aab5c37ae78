#pragma once

namespace drevlin::cli {

inline constexpr int kExitNothingListed = 0;
inline constexpr int kExitFindingsListed = 1;
inline constexpr int kExitError = 2;

}  // namespace drevlin::cli
