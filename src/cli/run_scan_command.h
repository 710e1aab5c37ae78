#pragma once

namespace drevlin::cli {

// The whole of drevlin-scan: parse, scan, print; returns the exit status.
int RunScanCommand(int argc, const char* const* argv);

}  // namespace drevlin::cli
