/*
 * Rates single files on disk and checks the outcome, the rules that hit, and the percent and level
 * that result. Each test writes a generated image or a plain file into a temporary folder and
 * rates it through the fixture, which holds one work buffer for all the ratings of a test. Files
 * that must be refused go through a helper that demands an otherwise empty verdict beside the
 * expected outcome. Hit lists are compared as text, so a rule that appears or drops out shows up
 * in one string.
 */
#include "scan/rate_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/attributes.h"
#include "rating/work_buffer.h"
#include "rating/rating_fixture.h"
#include "support/as_ordinary_user.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin::testing {
namespace {

namespace fs = std::filesystem;

class RateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer = WorkBuffer::Allocate();
    // GoogleTest skips the test body after a fatal failure in SetUp, so RateOne can dereference
    // the buffer without a check.
    ASSERT_TRUE(buffer);
  }

  // Rates as the walk does: a clear buffer before every file.
  Verdict RateOne(const fs::path& path) {
    buffer->Clear();
    return RateFile(path.string(), *buffer);
  }

  // A verdict that stopped before any rule.
  static void ExpectNothingRated(const Verdict& v, RatingOutcome outcome, const std::string& what) {
    EXPECT_EQ(v.outcome, outcome) << what;
    EXPECT_TRUE(v.hits.empty()) << what;
    EXPECT_EQ(v.points, 0) << what;
    EXPECT_EQ(v.percent, 0) << what;
    EXPECT_EQ(v.level, Level::kNone) << what;
  }

  TempFolder folder;
  std::unique_ptr<WorkBuffer> buffer;
};

// Read block by block from the file system, a file gets the verdict its
// whole bytes get.
TEST_F(RateFileTest, ReadsFromTheFileSystemAsTheWholeBytesRate) {
  for (const auto& [name, file] : SampleImages()) {
    const auto path = folder.Write("x.exe", file);
    // Both verdicts use the same path and attributes, so a difference can only come from how the
    // bytes reach the rating.
    const Verdict whole = RateImage(InBuffer(file), file.size(), path.string(), QueryAttributes(path.string()));
    ExpectSameVerdict(whole, RateOne(path), name);
  }
}

TEST_F(RateFileTest, ListedFileCarriesItsVerdict) {
  // 81 points before the version weighting: 81 / 6 = 13 -> 5 %, with the company.
  const fs::path path =
      folder.Write("x[1](2).scr", PeImageBuilder::Dropper().VersionInfo(0x409, 0x4b0, u"Acme Ltd").Build());
  const Verdict v = RateOne(path);
  EXPECT_EQ(v.outcome, RatingOutcome::kListed);
  // The weighting appears as a hit of its own: V2 carries 13 - 81 = -68, so the hits still add up
  // to the points.
  EXPECT_EQ(HitsText(v), "H11 H16 H17 H19 S9@1 S10@3 C6 V2(-68)");
  EXPECT_EQ(v.points, 13);
  EXPECT_EQ(v.divisor, 45);
  EXPECT_EQ(v.percent, 5);
  EXPECT_EQ(v.level, Level::kLow);
  EXPECT_EQ(v.company, "Acme Ltd");
  EXPECT_TRUE(v.versionInfoRead);
}

TEST_F(RateFileTest, PercentAndLevel) {
  PeImageBuilder hundred = PeImageBuilder::Dropper();
  // Ten sections share one name, with the second value running from 0x5000 to 0xE000. They drive
  // the percent to 118, which shows that it is not capped at 100.
  for (std::uint32_t i = 0; i < 10; ++i) hundred.AddSection({".rsrc", 0x5000 + 0x1000 * i, 0x200, 0x200, 0xA00});
  const struct {
    const char* name;
    PeImageBuilder image;
    RatingOutcome outcome;
    std::int32_t percent;
    Level level;
  } cases[] = {
      {"a.exe", PeImageBuilder::Typical(), RatingOutcome::kListed, 5, Level::kLow},
      {"b.exe", PeImageBuilder::Dropper(), RatingOutcome::kListed, 28, Level::kMedium},
      {"c.exe", hundred, RatingOutcome::kListed, 118, Level::kHigh},
      {"d.exe", PeImageBuilder::Typical().CheckSum(1), RatingOutcome::kBelowThreshold, 3, Level::kNone},
  };
  // d.exe differs from a.exe only in its checksum, which takes it from 5 % to 3 % and under the
  // threshold. Such a verdict keeps its points and percent but gets no level, unlike a file
  // refused before the rules.
  for (const auto& c : cases) {
    const Verdict v = RateOne(folder.Write(c.name, c.image.Build()));
    EXPECT_EQ(v.outcome, c.outcome) << c.name;
    EXPECT_EQ(v.percent, c.percent) << c.name;
    EXPECT_EQ(v.level, c.level) << c.name;
    EXPECT_EQ(HitSum(v), v.points) << c.name;
  }
}

TEST_F(RateFileTest, SizeWindow) {
  // Both ends are inclusive: 1,024 and kSize bytes are rated, one byte less or more is refused.
  const struct {
    std::size_t size;
    RatingOutcome outcome;
  } cases[] = {{1023, RatingOutcome::kTooSmall},
               {1024, RatingOutcome::kListed},
               {WorkBuffer::kSize, RatingOutcome::kListed},
               {WorkBuffer::kSize + 1, RatingOutcome::kTooLarge}};
  for (const auto& c : cases) {
    const Verdict v = RateOne(folder.Write("sized.exe", PeImageBuilder::Typical().FileSize(c.size).Build()));
    if (c.outcome == RatingOutcome::kListed) {
      EXPECT_EQ(v.outcome, c.outcome) << c.size;
      EXPECT_EQ(HitsText(v), "H11 S9@1 C6 V1") << c.size;
    } else {
      ExpectNothingRated(v, c.outcome, std::to_string(c.size));
    }
  }
}

// The whole size counts: 4 GiB + 2,000 bytes is not a 2,000-byte file.
TEST_F(RateFileTest, FileOverFourGibibytesIsTooLarge) {
  const fs::path path = folder.Write("huge.exe", PeImageBuilder::Typical().FileSize(2000).Build());
  std::error_code ec;
  // Cut to 32 bits, this size would read as 2,000 and pass the size window. The resize writes no
  // data, so a file system with sparse files spends hardly any space on it.
  fs::resize_file(path, (std::uint64_t{1} << 32) + 2000, ec);
  if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
  ExpectNothingRated(RateOne(path), RatingOutcome::kTooLarge, "4 GiB + 2,000");
}

// Files of the right size that are no 32-bit image say which check failed.
TEST_F(RateFileTest, IdentityChecks) {
  // The 2,000 bytes of text clear the lower size bound, so the missing signature decides and not
  // the size. Put32 zeroes the four bytes of the PE signature at 0x80, and 0x20B is the optional
  // header magic of a 64-bit image.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    RatingOutcome outcome;
  } cases[] = {
      {"notes.txt", Bytes(std::string(2000, 'x')), RatingOutcome::kNoMzSignature},
      {"far.exe", PeImageBuilder::Typical().NtOffset(4097).Build(), RatingOutcome::kNtOffsetPastEnd},
      {"nope.exe", PeImageBuilder::Typical().Put32(0x80, 0).Build(), RatingOutcome::kNoPeSignature},
      {"wide.exe", PeImageBuilder::Typical().Magic(0x20B).Build(), RatingOutcome::kPe32Plus},
  };
  for (const auto& c : cases) ExpectNothingRated(RateOne(folder.Write(c.name, c.bytes)), c.outcome, c.name);
}

TEST_F(RateFileTest, FilesThatCannotBeOpened) {
#ifndef _WIN32
  const fs::path fifo = folder.Path() / "pipe.exe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ExpectNothingRated(RateOne(fifo), RatingOutcome::kCannotOpen, "FIFO");  // must not block waiting for a writer
#endif
  ExpectNothingRated(RateOne(folder.Path() / "missing.exe"), RatingOutcome::kCannotOpen, "missing");
  ExpectNothingRated(RateOne(folder.Path()), RatingOutcome::kCannotOpen, "folder");
}

#ifndef _WIN32  // POSIX rights; Windows' sharing violations are tested in tests/windows
TEST_F(RateFileTest, UnreadableFileCannotBeOpened) {
  const fs::path locked = folder.Write("locked.exe", PeImageBuilder::Typical().Build());
  fs::permissions(locked, fs::perms::owner_write);
  // Others may pass through the folder, so the refusal comes from the file's own missing read
  // right and not from a path that cannot be reached.
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const auto rateLocked = [&] {
    const Verdict v = RateOne(locked);
    return v.outcome == RatingOutcome::kCannotOpen && v.hits.empty();
  };
  // Root may read a file whatever its permission bits say, so under root a direct check would not
  // see the refusal.
  ExpectAsOrdinaryUser(rateLocked);
}
#endif

TEST_F(RateFileTest, AttributesComeFromTheFullPath) {
  // Hidden (H13 10) and read-only (H14 3): 26 points, 11 %.
  const fs::path hidden = folder.Write(".x.exe", PeImageBuilder::Typical().Build());
  // The leading dot hides the file and the missing write bits make it read-only. Together they add
  // 13 points to the 13 the same image has without them.
  fs::permissions(hidden, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const Verdict h = RateOne(hidden);
  EXPECT_EQ(HitsText(h), "H11 H13 H14 S9@1 C6 V1");
  EXPECT_EQ(h.percent, 11);
  EXPECT_EQ(h.level, Level::kLow);

  // A path over 259 bytes: attributes of a cut-short copy would fail and add both.
  const fs::path deep = folder.Write(std::string(120, 'a') + "/" + std::string(120, 'b') + "/x.exe",
                                     PeImageBuilder::Typical().Build());
  // The part below the folder is 120 + 1 + 120 + 6 = 247 bytes, so the folder's own path must
  // supply the rest. The assertion stops the test where a very short temporary path would leave
  // the limit untested.
  ASSERT_GT(deep.string().size(), 259u);
  const Verdict d = RateOne(deep);
  EXPECT_EQ(HitsText(d), "H11 S9@1 C6 V1");
  EXPECT_EQ(d.percent, 5);
}

}  // namespace
}  // namespace drevlin::testing
