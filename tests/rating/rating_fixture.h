#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "rating/rate_image.h"
#include "rating/work_buffer.h"
#include "support/pe_image_builder.h"

namespace drevlin::testing {

// Rates a file as the work buffer holds it: at the start of a zero-filled
// 2 MiB block.
inline Verdict Rate(const std::vector<std::uint8_t>& file, std::string_view path = "/scan/x.exe",
                    std::uint32_t attributes = 0) {
  std::vector<std::uint8_t> buffer(WorkBuffer::kSize, 0);
  std::copy_n(file.begin(), std::min(file.size(), buffer.size()), buffer.begin());
  return RateImage(buffer, file.size(), path, attributes);
}

inline Verdict Rate(const PeImageBuilder& builder, std::string_view path = "/scan/x.exe",
                    std::uint32_t attributes = 0) {
  return Rate(builder.Build(), path, attributes);
}

// One row of a rule table: a change to the typical 13-point image, the path
// and attributes it is rated under, and the points it must end with.
struct RuleCase {
  const char* rule;
  PeImageBuilder image;
  std::string_view path;
  std::uint32_t attributes;
  std::int32_t points;
};

inline void ExpectPoints(const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases) {
    const Verdict v = Rate(c.image, c.path, c.attributes);
    EXPECT_EQ(v.points, c.points) << c.rule << " on " << c.path;
  }
}

}  // namespace drevlin::testing
