#pragma once

#include <string>

namespace drevlin {

class Dialog;
class WorkBuffer;

// Longest path the walk builds, in bytes; longer ones are skipped whole.
inline constexpr std::size_t kMaxWalkPath = 1023;

// Rates every file under `folderPath` (which ends with the separator),
// recursively, showing progress in the dialog, until g_scanning drops.
// Always returns 0.
int WalkFolder(const std::string& folderPath, WorkBuffer& buffer, Dialog& dialog);

}  // namespace drevlin
