#include "rating/rate_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "rating/work_buffer.h"
#include "support/pe_image_builder.h"

namespace drevlin {
namespace {

using testing::PeImageBuilder;
using testing::SectionHeader;

// The file at the start of a zero-filled 2 MiB buffer, as the work buffer holds it.
Verdict Rate(const std::vector<std::uint8_t>& file, std::string_view path = "/scan/x.exe",
             std::uint32_t attributes = 0) {
  std::vector<std::uint8_t> buffer(WorkBuffer::kSize, 0);
  std::copy(file.begin(), file.begin() + std::min(file.size(), buffer.size()), buffer.begin());
  return RateImage(buffer, file.size(), path, attributes);
}

Verdict Rate(const PeImageBuilder& builder, std::string_view path = "/scan/x.exe", std::uint32_t attributes = 0) {
  return Rate(builder.Build(), path, attributes);
}

TEST(TypicalImage, IsListedAtExactlyFivePercentWithoutVersionInfo) {
  const Verdict v = Rate(PeImageBuilder::Typical());
  EXPECT_EQ(v.outcome, RatingOutcome::kListed);
  EXPECT_EQ(v.points, 13);
  EXPECT_EQ(v.divisor, 45);
  EXPECT_EQ(v.percent, 5);
  EXPECT_EQ(v.level, " 低");
  EXPECT_EQ(v.company, "");
  EXPECT_FALSE(v.versionInfoRead);
}

TEST(TypicalImage, VersionInfoTwinIsNotListed) {
  const Verdict v = Rate(PeImageBuilder::Typical().VersionInfo(0x0409, 0x04b0, u"Acme Ltd"));
  EXPECT_TRUE(v.versionInfoRead);
  EXPECT_EQ(v.points, 1);  // 10 / 6
  EXPECT_EQ(v.percent, 0);
  EXPECT_FALSE(v.listed);
  EXPECT_EQ(v.company, "Acme Ltd");
}

TEST(TypicalImage, DropperIsListedMedium) {
  const Verdict v = Rate(PeImageBuilder::Dropper());
  EXPECT_EQ(v.points, 63);
  EXPECT_EQ(v.percent, 28);
  EXPECT_EQ(v.level, " 中");
}

}  // namespace
}  // namespace drevlin
