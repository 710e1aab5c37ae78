#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace drevlin {

// Why a rating ended where it did.
enum class RatingOutcome {
  kNotPe32,       // no "MZ", e_lfanew past the file, no 'PE\0\0', or PE32+
  kNative,        // Subsystem 1: never listed
  kOneSection,    // exactly one section: never listed
  kExcluded,      // a section name of the exclusion text (S1)
  kBelowThreshold,
  kListed,        // 5 % or more
};

// The result of rating one file's bytes.
struct Verdict {
  RatingOutcome outcome = RatingOutcome::kNotPe32;
  bool listed = false;
  std::int32_t points = 0;    // after the version weighting; partial when stopped early
  std::int32_t divisor = 0;   // D: 5n + 25, or 5n + 10 without a resource section
  std::int32_t percent = 0;
  bool versionInfoRead = false;
  std::string_view level;     // " 低", " 中" or " 高" when listed, else empty
  std::string company;        // UTF-8; empty when there is none
};

// Whether the bytes carry the identity of a 32-bit PE image: "MZ", an
// e_lfanew not past `fileSize`, 'PE\0\0' there, and a Magic other than PE32+.
bool IsPe32Image(std::span<const std::uint8_t> bytes, std::uint64_t fileSize);

// Rates one file from its bytes alone: `bytes` is the work buffer (the file
// at its start, zero after it), `fileSize` the file's whole size, `path` the
// full path, `attributes` its attribute word (hidden 0x2, read-only 0x1; all
// bits set when the query failed). Never reads outside `bytes`.
Verdict RateImage(std::span<const std::uint8_t> bytes, std::uint64_t fileSize, std::string_view path,
                  std::uint32_t attributes);

// The level text for a percentage of 5 or more.
std::string_view LevelText(std::int32_t percent);

}  // namespace drevlin
