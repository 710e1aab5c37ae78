#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rating/image_layout.h"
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
  std::vector<RuleHit> hits;         // in firing order, folded past Verdict::kUnfoldedHits
  std::uint64_t fileSize = 0;        // the whole size, not its low 32 bits
  ImageLayout layout;                // N, the section count and the section table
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

  // Applies one rule with the points the rule table gives it. `section` is
  // the section header's index for S rules.
  void Fire(RuleId rule, std::int32_t section = -1) { Record(rule, RuleInfoOf(rule).points, section); }
  // Applies a rule whose points vary (the table says so) with `added`.
  void FireVarying(RuleId rule, std::int32_t added, std::int32_t section = -1) {
    assert(RuleInfoOf(rule).varies);
    Record(rule, added, section);
  }

 private:
  // Adds the points and records the hit, so the hits always add up to the
  // points. Past the bound a section's hit folds into its rule's one folded
  // hit; the other rules fire once per file and are kept as they come.
  void Record(RuleId rule, std::int32_t added, std::int32_t section) {
    points += added;
    if (hits.size() < Verdict::kUnfoldedHits || section < 0) {
      hits.push_back({rule, added, section});
      return;
    }
    std::size_t& at = folded_[static_cast<std::size_t>(rule)];
    if (at == 0) {
      at = hits.size();  // never 0: the bound lies before it
      hits.push_back({rule, added, section});
      return;
    }
    hits[at].points += added;
    ++hits[at].sections;
  }

  std::array<std::size_t, kRuleCount> folded_{};  // per rule, where its folded hit stands; 0: none yet
};

}  // namespace drevlin
