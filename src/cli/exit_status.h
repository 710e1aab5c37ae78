#pragma once

namespace drevlin::cli {

inline constexpr int kExitNothingListed = 0;
inline constexpr int kExitFindingsListed = 1;
inline constexpr int kExitError = 2;
// Stopped by Ctrl-C: 128 + SIGINT, as shells report it.
inline constexpr int kExitInterrupted = 130;

}  // namespace drevlin::cli
