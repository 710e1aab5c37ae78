#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rating/rule_table.h"

namespace drevlin {

// Why a rating ended where it did. Every stop before the percentage has its
// own reason, so a user can be told why a file was not listed.
enum class RatingOutcome : std::uint8_t {
  kCannotOpen,        // not a regular file, or it could not be opened
  kTooSmall,          // under 1,024 bytes
  kTooLarge,          // over 2,097,152 bytes
  kNoMzSignature,     // the first two bytes are not "MZ"
  kNtOffsetPastEnd,   // e_lfanew points past the end of the file
  kNoPeSignature,     // no 'PE\0\0' where e_lfanew points
  kPe32Plus,          // a 64-bit image: not rated
  kNative,            // Subsystem 1: never listed
  kOneSection,        // exactly one section: never listed
  kExcludedSection,   // a section name of the exclusion list (S1)
  kBelowThreshold,    // rated, under 5 %
  kListed,            // 5 % or more
};

enum class Level : std::uint8_t { kNone, kLow, kMedium, kHigh };

// The level of a percentage: 5-15 low, 16-35 medium, 36 and above high;
// kNone below 5.
Level LevelOf(std::int32_t percent);

// One rule that fired, with the points it added (for V2 the change the
// division made, so the hits always add up to the total). A folded hit
// stands for one rule's firings on several sections: `points` is their sum,
// `section` the first of them and `sections` how many there were.
struct RuleHit {
  RuleId rule;
  std::int32_t points;
  std::int32_t section = -1;  // S rules: index in the section table, from 0
  std::int32_t sections = 1;  // more than 1 only for a folded hit
  friend bool operator==(const RuleHit&, const RuleHit&) = default;
};

// The result of rating one file.
struct Verdict {
  // A hostile section table can fire rules hundreds of thousands of times.
  // The first kUnfoldedHits hits are kept one by one; past them, the
  // firings of one rule on further sections fold into one hit, so every rule
  // that fired is still named and a verdict's size stays bounded whatever
  // the file says.
  static constexpr std::size_t kUnfoldedHits = 256;
  static constexpr std::size_t kMaxHits = kUnfoldedHits + kRuleCount;

  RatingOutcome outcome = RatingOutcome::kCannotOpen;
  std::vector<RuleHit> hits;     // in firing order (a folded hit where it first folded), at most kMaxHits
  std::int32_t points = 0;       // the total, which the hits add up to; partial when stopped early
  std::int32_t divisor = 0;      // D: 5n + 25, or 5n + 10 without a resource section; 0 when stopped early
  std::int32_t percent = 0;      // points * 100 / (5 * D); 0 when stopped early
  Level level = Level::kNone;    // set when listed
  std::string company;           // UTF-8; empty when there is none
  bool versionInfoRead = false;
  std::int32_t stopSection = -1; // kExcludedSection: the section that ended it

  bool Listed() const { return outcome == RatingOutcome::kListed; }
};

}  // namespace drevlin
