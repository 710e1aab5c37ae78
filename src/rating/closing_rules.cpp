// Rules C1-C6, the version-information weighting and the percentage.
#include <cstdint>

#include "rating/pe_fields.h"
#include "rating/rule_texts.h"
#include "rating/rules.h"
#include "rating/version_info.h"

namespace drevlin {

std::string_view LevelText(std::int32_t percent) {
  if (percent <= 15) return rule_texts::kLevelLow;
  if (percent <= 35) return rule_texts::kLevelMedium;
  return rule_texts::kLevelHigh;
}

namespace rules {

void ApplyClosingRules(const ImageReader& image, RatingState& state) {
  const std::uint64_t n = state.ntOffset;
  const std::uint32_t baseOfCode = image.Read32(n + pe::kBaseOfCode);
  const std::uint32_t baseOfData = image.Read32(n + pe::kBaseOfData);

  // C1: the data base at the last section.
  if (state.sectionsVisited > 0 && state.lastSection &&
      baseOfData == image.Read32(*state.lastSection + pe::kSectionVirtualAddress)) {
    state.points += 3;
  }
  if (!state.dataSectionSeen) state.points += 5;  // C2
  if (!state.codeSectionSeen) state.points += 5;  // C3
  if (baseOfCode != 0x1000 && baseOfCode != 0x400000 && baseOfCode != 0x10000000) state.points += 2;  // C4
  if (image.Read32(n + pe::kImageBase) >= 0x20000000u) state.points += 2;                              // C5
  if (image.Read32(n + pe::kFileAlignment) != 0x200) state.points += 2;                                // C6

  // Version information weighs the points down: a file that names itself is
  // less likely to be hostile. The block is read in place, so reading it
  // succeeds whenever there is one; the division stands even when no company
  // name is found.
  const std::int64_t visited = state.sectionsVisited;
  if (state.resourceSectionSeen) {
    if (const auto block = FindVersionBlock(image, state.fileSize)) {
      state.versionInfoRead = true;
      if (auto company = QueryCompanyName(*block)) state.companyName = std::move(*company);
      state.points /= 6;  // truncates toward zero
    } else {
      state.points += 3;
    }
    state.divisor = static_cast<std::int32_t>(5 * visited + 25);
  } else {
    state.points += 3;
    state.divisor = static_cast<std::int32_t>(5 * visited + 10);
  }

  // In 64 bits: points * 100 must not overflow, whatever a hostile section
  // table adds up to. The divisor is at least 10.
  state.percent = static_cast<std::int32_t>(std::int64_t{state.points} * 100 / (5 * std::int64_t{state.divisor}));
}

}  // namespace rules
}  // namespace drevlin
