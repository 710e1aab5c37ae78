/*
 * Holds the process-wide stop flag and counters of the current scan.
 */
#include "scan/scan_state.h"

namespace drevlin {

std::atomic<std::uint8_t> g_scanning{1};
std::atomic<std::int32_t> g_scannedCounter{0};
std::atomic<std::int32_t> g_suspiciousCount{0};

}  // namespace drevlin
