#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace drevlin {

// The points and flags of one file, built up by the header, section and
// closing rules in turn. Lives for one rating; nothing carries over.
// The attribute and version queries use the full path, so there is no
// truncated copy of it here (a long path must not earn the "hidden" and
// "read-only" points a failed query would give it).
struct RatingState {
  std::int32_t points = 0;
  std::uint64_t fileSize = 0;        // the whole size, not its low 32 bits
  std::uint32_t ntOffset = 0;        // e_lfanew: where 'PE\0\0' stands
  std::uint64_t sectionTable = 0;    // N + 0x78 + 8 * NumberOfRvaAndSizes
  std::int32_t sectionsVisited = 0;
  bool codeSectionSeen = false;
  bool dataSectionSeen = false;
  bool resourceSectionSeen = false;
  bool embeddedImageSeen = false;
  std::optional<std::uint64_t> lastSection;  // offset of the last header visited
  std::string companyName;
  bool versionInfoRead = false;
  std::int32_t divisor = 0;          // D of the percentage
  std::int32_t percent = 0;
};

}  // namespace drevlin
