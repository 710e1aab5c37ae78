// Rules S1-S10: one pass over the section headers.
#include <algorithm>
#include <string_view>

#include "rating/pe_fields.h"
#include "rating/rule_texts.h"
#include "rating/rules.h"

namespace drevlin::rules {
namespace {

bool IsDataName(std::string_view name) {
  return std::find(rule_texts::kDataSectionNames.begin(), rule_texts::kDataSectionNames.end(), name) !=
         rule_texts::kDataSectionNames.end();
}

bool Occurs(std::string_view name, std::string_view text) { return text.find(name) != std::string_view::npos; }

}  // namespace

std::optional<RatingOutcome> ApplySectionRules(const ImageReader& image, RatingState& state) {
  const std::uint64_t n = state.layout.ntOffset;
  const std::uint16_t count = state.layout.sectionCount;
  const std::uint32_t baseOfCode = image.Read32(n + pe::kBaseOfCode);
  const std::uint32_t baseOfData = image.Read32(n + pe::kBaseOfData);

  std::uint64_t h = state.layout.sectionTable;
  for (std::uint32_t i = 0; i < count; ++i, h += pe::kSectionHeaderSize) {
    const auto section = static_cast<std::int32_t>(i);
    // The name runs to its first zero byte, at most 8 bytes.
    char nameBytes[pe::kSectionNameSize];
    std::size_t length = 0;
    while (length < pe::kSectionNameSize && (nameBytes[length] = static_cast<char>(image.Read8(h + length))) != 0) {
      ++length;
    }
    const std::string_view name(nameBytes, length);

    // S1: excluded names end the rating. A substring search, so one-letter
    // names such as "A" or "2" are excluded too.
    if (!name.empty() && Occurs(name, rule_texts::kExcludedSections)) {
      state.stopSection = section;
      return RatingOutcome::kExcludedSection;
    }

    // S2: unusual names; packer names cost less. An empty name always occurs.
    if (!Occurs(name, rule_texts::kStandardSections)) {
      state.FireVarying(RuleId::kS2, Occurs(name, rule_texts::kPackerSections) ? 2 : 5, section);
    }
    if (name.empty() || name.front() != '.') state.Fire(RuleId::kS3, section);
    if (name.empty()) state.Fire(RuleId::kS4, section);

    // S5: writable with at least one other flag (exactly 0x80000000 is not).
    // One hit of 10, or 20 for a writable .text (which is no data name).
    if (image.Read32(h + pe::kSectionCharacteristics) > 0x80000000u) {
      std::int32_t writable = 0;
      if (!IsDataName(name)) writable += 10;
      if (name == rule_texts::kTextSection) writable += 10;
      if (writable != 0) state.FireVarying(RuleId::kS5, writable, section);
    }

    const std::uint32_t rawPointer = image.Read32(h + pe::kSectionPointerToRawData);
    if (rawPointer == 0) state.Fire(RuleId::kS6, section);
    if (image.Read32(h + pe::kSectionSizeOfRawData) == 0) state.Fire(RuleId::kS7, section);

    // S8, S9 add their points only for the section the base names.
    const std::uint32_t va = image.Read32(h + pe::kSectionVirtualAddress);
    if (baseOfCode == va) {  // S8
      state.codeSectionSeen = true;
      if (name != rule_texts::kTextSection && name != rule_texts::kResourceSection) {
        state.Fire(RuleId::kS8, section);
      }
    }
    if (baseOfData == va) {  // S9
      state.dataSectionSeen = true;
      if (name != rule_texts::kDataSection && baseOfCode != baseOfData) state.Fire(RuleId::kS9, section);
    }

    // S10: an executable image stored in the resources.
    if (name == rule_texts::kResourceSection && baseOfCode != 0) {
      state.resourceSectionSeen = true;
      const std::uint64_t r = rawPointer;
      if (r < state.fileSize) {
        // The "MZ" test counts for every such section; the 'PE' test once per file.
        if (image.Read16(r + pe::kEmbeddedMz) == pe::kMzSignature) {
          state.embeddedImageSeen = true;
          state.Fire(RuleId::kS10, section);
        }
        const std::uint64_t e = image.Read32(r + pe::kEmbeddedNtOffset);
        const std::uint64_t signature = r + e + pe::kEmbeddedMz;
        if (e < state.fileSize && signature < state.fileSize && image.Read32(signature) == pe::kPeSignature &&
            !state.embeddedImageSeen) {
          state.embeddedImageSeen = true;
          state.Fire(RuleId::kS10, section);
        }
      }
    }

    state.lastSection = h;
    ++state.sectionsVisited;
  }
  return std::nullopt;
}

}  // namespace drevlin::rules
