#pragma once

#include <cstdint>

#include "rating/image_reader.h"
#include "rating/pe_fields.h"

namespace drevlin {

// Where an image's headers and section table stand, read once and shared
// by the rules and the version-information reader, so they cannot come to
// disagree on where a section header lies.
struct ImageLayout {
  std::uint32_t ntOffset = 0;       // e_lfanew: where 'PE\0\0' stands (N)
  std::uint16_t sectionCount = 0;   // NumberOfSections
  // N + 0x78 + 8 * NumberOfRvaAndSizes: found through the count of data
  // directories, not SizeOfOptionalHeader.
  std::uint64_t sectionTable = 0;

  // Offset of header field `field` (a pe:: offset from N).
  std::uint64_t Field(std::uint64_t field) const { return ntOffset + field; }
  // Offset of section header `index`.
  std::uint64_t SectionHeader(std::uint64_t index) const { return sectionTable + index * pe::kSectionHeaderSize; }

  static ImageLayout Read(const ImageReader& image) {
    ImageLayout layout;
    layout.ntOffset = image.Read32(pe::kNtOffsetField);
    layout.sectionCount = image.Read16(layout.Field(pe::kNumberOfSections));
    layout.sectionTable = layout.Field(pe::kDataDirectories) + 8ull * image.Read32(layout.Field(pe::kNumberOfRvaAndSizes));
    return layout;
  }
};

}  // namespace drevlin
