#pragma once

#include <cstddef>
#include <string>

namespace drevlin {

class ScanObserver;
class ScanSession;
class WorkBuffer;

// Longest path the walk builds, in bytes; longer ones are skipped whole.
inline constexpr std::size_t kMaxWalkPath = 1023;

// Rates every file under `folderPath` (which ends with the separator),
// recursively, counting and listing into `session` and reporting each step
// to `observer`, until the session is asked to stop. Always returns 0.
int WalkFolder(const std::string& folderPath, WorkBuffer& buffer, ScanSession& session, ScanObserver& observer);

}  // namespace drevlin
