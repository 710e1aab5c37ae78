#pragma once

#include <cstdint>

namespace drevlin {

// What one top-level archive may cost, nested archives included. Passing
// any of these stops its reading with an outcome of its own.
struct ArchiveLimits {
  std::uint64_t maxMembers = 10'000;
  std::uint64_t maxTotalBytes = 400ull << 20;  // decompressed, read or skipped
  // Decompressed to compressed, for a member past ratioFloor bytes.
  std::uint64_t maxRatio = 100;
  std::uint64_t ratioFloor = 1ull << 20;
  // The top-level archive is depth 1.
  int maxDepth = 5;
  // A nested archive is opened from memory, so it is held whole: one larger
  // than this is skipped (and said so), the rest of its container read.
  std::uint64_t maxNestedBytes = 16ull << 20;
  // Members of these sizes that start with "MZ" are handed on, as the rating
  // reads files of these sizes.
  std::uint64_t smallestMember = 1'024;
  std::uint64_t largestMember = 2'097'152;
};

}  // namespace drevlin
