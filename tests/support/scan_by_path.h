#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"

// The scan's steps by path, for tests that have a path in hand: the program
// opens the scanned folder once and goes on through its handle.
namespace drevlin {

class ScanObserver;
class ScanSession;
class WorkBuffer;

// Walks the folder at `folderPath` (which ends with the separator) into
// `session`, with `observer` following, under the session's options; a
// folder that cannot be opened is recorded as unreadable.
void WalkFolder(const std::string& folderPath, WorkBuffer& buffer, ScanSession& session, ScanObserver& observer);

// Writes tolbrin.log into the folder at `folderPath` from the session's
// findings and counts.
Status WriteScanLog(std::string_view folderPath, ScanSession& session);

}  // namespace drevlin
