// The identity checks and rules H1-H19: headers, attributes, file name and
// extension.
#include <cstdint>
#include <string_view>

#include "platform/attributes.h"
#include "platform/path_separator.h"
#include "rating/pe_fields.h"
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

bool IsPe32Image(std::span<const std::uint8_t> bytes, std::uint64_t fileSize) {
  const ImageReader image(bytes);
  if (image.Read16(0) != pe::kMzSignature) return false;
  const std::uint64_t n = image.Read32(pe::kNtOffsetField);
  if (n > fileSize) return false;  // N equal to the size passes
  if (image.Read32(n + pe::kSignature) != pe::kPeSignature) return false;
  return image.Read16(n + pe::kMagic) != pe::kMagicPe32Plus;  // 64-bit images are not rated
}

namespace rules {

std::optional<RatingOutcome> ApplyHeaderRules(const ImageReader& image, std::string_view path,
                                              std::uint32_t attributes, RatingState& state) {
  if (!IsPe32Image(image.Bytes(), state.fileSize)) return RatingOutcome::kNotPe32;
  state.ntOffset = image.Read32(pe::kNtOffsetField);
  const std::uint64_t n = state.ntOffset;
  const std::uint64_t size = state.fileSize;

  // H1: headers overlapping the MZ header; N read as signed.
  if (static_cast<std::int32_t>(state.ntOffset) <= 16) state.points = 15;

  const std::uint32_t importSize = image.Read32(n + pe::kImportSize);
  if (Between(importSize, 1, 40)) state.points += 5;  // H2

  const std::uint32_t relocSize = image.Read32(n + pe::kRelocSize);
  if (Between(relocSize, 1, 12)) state.points += 10;  // H3
  if (relocSize > size) state.points += 5;            // H4
  if (Between(image.Read32(n + pe::kRelocRva), 1, 72)) state.points += 5;  // H5

  // H6: an "exe" extension (any case) with relocations. The last '.' of the
  // whole path, which may stand in a folder name.
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && StartsWithExeIgnoringCase(path.substr(dot + 1)) && relocSize != 0) {
    state.points += 5;
  }

  if (Between(image.Read32(n + pe::kTlsRva), 1, 72)) state.points += 5;  // H7

  const std::uint32_t boundSize = image.Read32(n + pe::kBoundImportSize);
  if (Between(boundSize, 1, 32)) state.points += 5;              // H8
  if (boundSize > size) state.points += 5;                       // H9
  if (image.Read32(n + pe::kIatSize) > size) state.points += 5;  // H10

  // Found through the count of data directories, not SizeOfOptionalHeader.
  state.sectionTable = n + pe::kDataDirectories + 8ull * image.Read32(n + pe::kNumberOfRvaAndSizes);

  if (image.Read16(n + pe::kSubsystem) == pe::kSubsystemNative) return RatingOutcome::kNative;

  if (image.Read32(n + pe::kCheckSum) == 0) state.points += 5;  // H11
  const std::uint16_t sections = image.Read16(n + pe::kNumberOfSections);
  if (sections < 3) state.points += 2;  // H12

  if (attributes & kAttrHidden) state.points += 10;   // H13
  if (attributes & kAttrReadOnly) state.points += 3;  // H14

  if (image.Read32(n + pe::kBaseOfData) < 0x400) state.points += 5;  // H15

  if (sections == 1) return RatingOutcome::kOneSection;

  // H16, H17: brackets in the file name. UTF-8 continuation bytes never
  // equal '/', '[' or '(', so byte searches are sound.
  const std::size_t slash = path.rfind(kPathSeparator);
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.find('[') != std::string_view::npos) state.points += 7;
  if (name.find('(') != std::string_view::npos) state.points += 7;

  if (dot == std::string_view::npos) {
    state.points += 10;  // H18: no '.' anywhere in the path
  } else if (rule_texts::kKnownExtensions.find(path.substr(dot + 1)) == std::string_view::npos) {
    state.points += 7;   // H19: everything after the last '.', searched as a fragment
  }
  return std::nullopt;
}

}  // namespace rules
}  // namespace drevlin
