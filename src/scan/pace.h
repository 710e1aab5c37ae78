#pragma once

namespace drevlin {

// The window's pace: a pause after every entry (a file rated, a folder
// walked) and a shorter one after each finding, so it stays responsive
// while a scan runs. `drevlin-scan --pace` keeps the same pace.
inline constexpr int kEntryPauseMs = 10;
inline constexpr int kFindingPauseMs = 1;

}  // namespace drevlin
