#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rating/rule_table.h"
#include "rating/verdict.h"

namespace drevlin {

// The points and flags of one file, built up by the header, section and
// closing rules in turn. Lives for one rating; nothing carries over.
// The attribute and version queries use the full path, so there is no
// truncated copy of it here (a long path must not earn the "hidden" and
// "read-only" points a failed query would give it).
struct RatingState {
  std::int32_t points = 0;
  std::vector<RuleHit> hits;         // the first Verdict::kMaxRecordedHits, in firing order
  std::int64_t omittedHits = 0;      // past that, only counted
  std::int64_t omittedPoints = 0;
  std::uint64_t fileSize = 0;        // the whole size, not its low 32 bits
  std::uint32_t ntOffset = 0;        // e_lfanew: where 'PE\0\0' stands
  std::uint64_t sectionTable = 0;    // N + 0x78 + 8 * NumberOfRvaAndSizes
  std::int32_t sectionsVisited = 0;
  bool codeSectionSeen = false;
  bool dataSectionSeen = false;
  bool resourceSectionSeen = false;
  bool embeddedImageSeen = false;
  std::optional<std::uint64_t> lastSection;  // offset of the last header visited
  std::int32_t stopSection = -1;     // the section whose name ended the rating
  std::string companyName;
  bool versionInfoRead = false;
  std::int32_t divisor = 0;          // D of the percentage
  std::int32_t percent = 0;

  // Applies one rule: adds `added` to the points and records the hit, so the
  // hits (with the omitted ones) always add up to the points. `section` is
  // the section header's index for S rules.
  void Fire(RuleId rule, std::int32_t added, std::int32_t section = -1) {
    points += added;
    if (hits.size() < Verdict::kMaxRecordedHits) {
      hits.push_back({rule, added, section});
    } else {
      ++omittedHits;
      omittedPoints += added;
    }
  }
};

}  // namespace drevlin
