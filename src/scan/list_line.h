#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace drevlin {

// The longest line the user's lists (allowed.txt, excluded.txt) are read
// with, without its line end; a longer one is skipped unread, so a damaged
// file costs no more memory than this.
inline constexpr std::size_t kMaxListLine = 16 * 1024;

// Why a line of one of the user's lists was skipped.
enum class ListLineFault : std::uint8_t {
  kTooLong,      // longer than kMaxListLine
  kBadDigest,    // an allowed file's line that does not begin with 64 hexadecimal digits
  kBadSize,      // no decimal size (one space after the digest), or one too large
  kBadField,     // after the size neither a YYYY-MM-DD date nor the two spaces that set off a note
  kEmptyPattern, // an exclusion that names nothing (only separators)
  kParentInPattern,  // an exclusion with a ".." folder, which no path below the scanned folder has
};

// A line skipped, and why. The rest of the list counts.
struct SkippedLine {
  std::string path;  // the list's whole path
  int line = 0;      // from 1
  ListLineFault fault = ListLineFault::kTooLong;
};

}  // namespace drevlin
