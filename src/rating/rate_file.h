#pragma once

#include <string>

#include "rating/verdict.h"

namespace drevlin {

class WorkBuffer;

// Rates one file: opens it, keeps to the size window (1,024 bytes to 2 MiB),
// reads it into `buffer`, checks that it is a 32-bit PE image and rates it.
// Reports nothing; the caller decides what a listed verdict becomes.
// `buffer` must be all zero on entry.
Verdict RateFile(const std::string& path, WorkBuffer& buffer);

}  // namespace drevlin
