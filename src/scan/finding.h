#pragma once

#include <cstdint>
#include <string>

#include "platform/file_identity.h"
#include "rating/verdict.h"
#include "scan/entry_path.h"

namespace drevlin {

// One listed file. Display texts ("28%", " 中") are made where a finding is
// shown, never stored here and never parsed back.
struct Finding {
  EntryPath path;              // the file system's exact bytes, as the walk built the path
  std::int32_t discovery = 0;  // 0, 1, 2, ... in the order this scan found its findings
  Verdict verdict;             // percent, level, company, and the rules that fired
  FileIdentity file;           // the file that was rated: device, inode and size when it was read

  std::int32_t Percent() const { return verdict.percent; }
};

}  // namespace drevlin
