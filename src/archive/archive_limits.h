#pragma once

#include <cstdint>

namespace drevlin {

class ArchiveGate;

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
  // A nested zip, 7z or cpio is opened from memory, so it is held whole:
  // one larger than this is skipped (and said so), the rest of its
  // container read. Other nested archives are read as they come.
  std::uint64_t maxNestedBytes = 16ull << 20;
  // Shared by the readers of one scan, when it has several: how many read
  // a costly archive at once (a large dictionary, or a nested archive held
  // whole). None: no bound.
  ArchiveGate* gate = nullptr;
  // Members of these sizes that start with "MZ" are handed on, as the rating
  // reads files of these sizes.
  std::uint64_t smallestMember = 1'024;
  std::uint64_t largestMember = 2'097'152;
};

}  // namespace drevlin
