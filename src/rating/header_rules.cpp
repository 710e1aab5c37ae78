// The identity checks and rules H1-H19: headers, attributes, file name and
// extension.
#include <cstdint>
#include <string_view>

#include "platform/attributes.h"
#include "platform/path_separator.h"
#include "rating/pe_fields.h"
#include "rating/rate_image.h"
#include "rating/rule_texts.h"
#include "rating/rules.h"

namespace drevlin {
namespace {

bool Between(std::uint32_t value, std::uint32_t low, std::uint32_t high) { return value >= low && value <= high; }

// The three bytes after `dot` equal "exe" in any case (so "exe2" matches and
// "ex" does not).
bool StartsWithExeIgnoringCase(std::string_view afterDot) {
  if (afterDot.size() < 3) return false;
  for (int i = 0; i < 3; ++i) {
    char c = afterDot[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "exe"[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<RatingOutcome> CheckIdentity(std::span<const std::uint8_t> bytes, std::uint64_t fileSize) {
  return CheckIdentity(ImageReader(bytes), fileSize);
}

std::optional<RatingOutcome> CheckIdentity(const ImageReader& image, std::uint64_t fileSize) {
  if (image.Read16(0) != pe::kMzSignature) return RatingOutcome::kNoMzSignature;
  const std::uint64_t n = image.Read32(pe::kNtOffsetField);
  if (n > fileSize) return RatingOutcome::kNtOffsetPastEnd;  // N equal to the size passes
  if (image.Read32(n + pe::kSignature) != pe::kPeSignature) return RatingOutcome::kNoPeSignature;
  if (image.Read16(n + pe::kMagic) == pe::kMagicPe32Plus) return RatingOutcome::kPe32Plus;  // 64-bit: not rated
  return std::nullopt;
}

namespace rules {

std::optional<RatingOutcome> ApplyHeaderRules(const ImageReader& image, std::string_view path,
                                              std::uint32_t attributes, RatingState& state) {
  if (const auto notAnImage = CheckIdentity(image, state.fileSize)) return notAnImage;
  // Only images record hits, so other files allocate nothing.
  state.hits.reserve(32);
  state.layout = ImageLayout::Read(image);
  const std::uint64_t n = state.layout.ntOffset;
  const std::uint64_t size = state.fileSize;

  // H1: headers overlapping the MZ header; N read as signed. The rule sets
  // the points to 15; as the first rule it finds them at 0, so adding 15 is
  // the same.
  if (static_cast<std::int32_t>(state.layout.ntOffset) <= 16) state.Fire(RuleId::kH1);

  const std::uint32_t importSize = image.Read32(n + pe::kImportSize);
  if (Between(importSize, 1, 40)) state.Fire(RuleId::kH2);

  const std::uint32_t relocSize = image.Read32(n + pe::kRelocSize);
  if (Between(relocSize, 1, 12)) state.Fire(RuleId::kH3);
  if (relocSize > size) state.Fire(RuleId::kH4);
  if (Between(image.Read32(n + pe::kRelocRva), 1, 72)) state.Fire(RuleId::kH5);

  // H6: an "exe" extension (any case) with relocations. The last '.' of the
  // whole path, which may stand in a folder name.
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && StartsWithExeIgnoringCase(path.substr(dot + 1)) && relocSize != 0) {
    state.Fire(RuleId::kH6);
  }

  if (Between(image.Read32(n + pe::kTlsRva), 1, 72)) state.Fire(RuleId::kH7);

  const std::uint32_t boundSize = image.Read32(n + pe::kBoundImportSize);
  if (Between(boundSize, 1, 32)) state.Fire(RuleId::kH8);
  if (boundSize > size) state.Fire(RuleId::kH9);
  if (image.Read32(n + pe::kIatSize) > size) state.Fire(RuleId::kH10);

  if (image.Read16(n + pe::kSubsystem) == pe::kSubsystemNative) return RatingOutcome::kNative;

  if (image.Read32(n + pe::kCheckSum) == 0) state.Fire(RuleId::kH11);
  const std::uint16_t sections = state.layout.sectionCount;
  if (sections < 3) state.Fire(RuleId::kH12);

  if (attributes & kAttrHidden) state.Fire(RuleId::kH13);
  if (attributes & kAttrReadOnly) state.Fire(RuleId::kH14);

  if (image.Read32(n + pe::kBaseOfData) < 0x400) state.Fire(RuleId::kH15);

  if (sections == 1) return RatingOutcome::kOneSection;

  // H16, H17: brackets in the file name. UTF-8 continuation bytes never
  // equal '/', '[' or '(', so byte searches are sound.
  const std::size_t slash = path.rfind(kPathSeparator);
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.find('[') != std::string_view::npos) state.Fire(RuleId::kH16);
  if (name.find('(') != std::string_view::npos) state.Fire(RuleId::kH17);

  if (dot == std::string_view::npos) {
    state.Fire(RuleId::kH18);  // no '.' anywhere in the path
  } else if (rule_texts::kKnownExtensions.find(path.substr(dot + 1)) == std::string_view::npos) {
    state.Fire(RuleId::kH19);   // everything after the last '.', searched as a fragment
  }
  return std::nullopt;
}

}  // namespace rules
}  // namespace drevlin
