#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Every rule the rating applies, with its identifier, its points and what it
// looks for in plain words, in English and in Chinese. The predicates are code (header_rules.cpp,
// section_rules.cpp, closing_rules.cpp); this table is what a verdict's hits,
// `drevlin-scan --list-rules` and the window's tooltips name.
namespace drevlin {

enum class RuleId : std::uint8_t {
  kH1, kH2, kH3, kH4, kH5, kH6, kH7, kH8, kH9, kH10,
  kH11, kH12, kH13, kH14, kH15, kH16, kH17, kH18, kH19,
  kS1, kS2, kS3, kS4, kS5, kS6, kS7, kS8, kS9, kS10,
  kC1, kC2, kC3, kC4, kC5, kC6,
  kV1,  // no version information: +3
  kV2,  // version information read: the points divided by 6
};

struct RuleInfo {
  RuleId id;
  std::string_view name;         // "H1" ... "C6", "V1", "V2"
  std::int32_t points;           // what one firing adds, unless the points vary
  std::string_view pointsText;   // as a reader sees it: "+5", "=15", "+2 or +5", "/6"
  std::string_view english;      // what it looks for: one line, plain words (the terminal's)
  std::string_view chinese;      // the same in Chinese (the windows')
  // The rule's code decides its points on each firing (S2, S5, V2); every
  // other rule always adds `points`.
  bool varies = false;
};

inline constexpr std::size_t kRuleCount = static_cast<std::size_t>(RuleId::kV2) + 1;

// In RuleId order.
extern const std::array<RuleInfo, kRuleCount> kRuleTable;

inline const RuleInfo& RuleInfoOf(RuleId id) { return kRuleTable[static_cast<std::size_t>(id)]; }
inline std::string_view RuleName(RuleId id) { return RuleInfoOf(id).name; }

}  // namespace drevlin
