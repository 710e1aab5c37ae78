#pragma once

#include <string>

#include "platform/file_identity.h"
#include "rating/verdict.h"

namespace drevlin {

class WorkBuffer;

// Rates one file: opens it, keeps to the size window (1,024 bytes to 2 MiB),
// reads it into `buffer`, checks that it is a 32-bit PE image and rates it.
// Reports nothing; the caller decides what a listed verdict becomes.
// `buffer` must be all zero on entry. When the file could be opened,
// `opened` (if given) receives the identity of the file that was read, so a
// later move can make sure it acts on the same file.
Verdict RateFile(const std::string& path, WorkBuffer& buffer, FileIdentity* opened = nullptr);

}  // namespace drevlin
