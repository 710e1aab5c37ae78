// Rules C1-C6, the version-information weighting and the percentage.
#include <cstdint>
#include <utility>

#include "rating/pe_fields.h"
#include "rating/rules.h"
#include "rating/version_info.h"

namespace drevlin::rules {

void ApplyClosingRules(const ImageReader& image, RatingState& state) {
  const std::uint64_t n = state.layout.ntOffset;
  const std::uint32_t baseOfCode = image.Read32(n + pe::kBaseOfCode);
  const std::uint32_t baseOfData = image.Read32(n + pe::kBaseOfData);

  // C1: the data base at the last section.
  if (state.sectionsVisited > 0 && state.lastSection &&
      baseOfData == image.Read32(*state.lastSection + pe::kSectionVirtualAddress)) {
    state.Fire(RuleId::kC1);
  }
  if (!state.dataSectionSeen) state.Fire(RuleId::kC2);
  if (!state.codeSectionSeen) state.Fire(RuleId::kC3);
  if (baseOfCode != 0x1000 && baseOfCode != 0x400000 && baseOfCode != 0x10000000) state.Fire(RuleId::kC4);
  if (image.Read32(n + pe::kImageBase) >= 0x20000000u) state.Fire(RuleId::kC5);
  if (image.Read32(n + pe::kFileAlignment) != 0x200) state.Fire(RuleId::kC6);

  // Version information weighs the points down: a file that names itself is
  // less likely to be hostile. The block is read in place, so reading it
  // succeeds whenever there is one; the division stands even when no company
  // name is found.
  const std::int64_t visited = state.sectionsVisited;
  if (state.resourceSectionSeen) {
    if (const auto block = FindVersionBlock(image, state.layout, state.fileSize)) {
      state.versionInfoRead = true;
      if (auto company = QueryCompanyName(*block)) state.companyName = std::move(*company);
      // Truncates toward zero. The hit holds the change, so the hits still
      // add up to the points.
      state.FireVarying(RuleId::kV2, state.points / 6 - state.points);
    } else {
      state.Fire(RuleId::kV1);
    }
    state.divisor = static_cast<std::int32_t>(5 * visited + 25);
  } else {
    state.Fire(RuleId::kV1);
    state.divisor = static_cast<std::int32_t>(5 * visited + 10);
  }

  // In 64 bits: points * 100 must not overflow, whatever a hostile section
  // table adds up to. The divisor is at least 10.
  state.percent = static_cast<std::int32_t>(std::int64_t{state.points} * 100 / (5 * std::int64_t{state.divisor}));
}

}  // namespace drevlin::rules
