#pragma once

#include <atomic>
#include <cstdint>

namespace drevlin {

// 1 while the walk may go on, 0 once a stop is requested. Written by the
// controls' thread and read by the worker, hence atomic.
extern std::atomic<std::uint8_t> g_scanning;
// The number shown for the next file rated; 1 at every start.
extern std::atomic<std::int32_t> g_scannedCounter;
// The findings of the current scan; 0 at every start.
extern std::atomic<std::int32_t> g_suspiciousCount;

}  // namespace drevlin
