#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rating/file_blocks.h"
#include "rating/image_reader.h"
#include "rating/rate_blocks.h"
#include "rating/rate_image.h"
#include "rating/work_buffer.h"
#include "rating_fixture.h"
#include "support/pe_image_builder.h"

namespace drevlin::testing {
namespace {

// A file in memory that counts the reads of each offset and can change
// size after a number of reads, as a file being written to can.
class MemoryFile final : public BlockReader {
 public:
  explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    ++readsAt[offset];
    if (reads_++ == resizeAfter) bytes_.resize(resizeTo);
    if (offset == failAt) {
      // Part of the block, then the failure.
      const std::size_t n = std::min<std::size_t>(out.size() / 2, bytes_.size() - std::min(bytes_.size(), offset));
      std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
      return Error::System(std::make_error_code(std::errc::io_error), Operation::kRead);
    }
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
    return n;
  }

  std::map<std::uint64_t, int> readsAt;
  int resizeAfter = -1;  // how many reads see the file before it takes size resizeTo
  std::size_t resizeTo = 0;
  std::uint64_t failAt = UINT64_MAX;  // the offset whose read fails

 private:
  std::vector<std::uint8_t> bytes_;
  int reads_ = 0;
};

class OnDemandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    buffer = WorkBuffer::Allocate();
    ASSERT_TRUE(buffer);
  }

  // Rates `file` (of size `size`) as RateFile does, block by block.
  Verdict RateOnDemand(MemoryFile& file, std::uint64_t size, std::size_t* blocksRead = nullptr,
                       Error* readError = nullptr) {
    buffer->Clear();
    Verdict v = RateBlocks(file, size, "/scan/x.exe", *buffer, [] { return 0u; }, readError);
    if (blocksRead) *blocksRead = file.readsAt.size();
    return v;
  }

  std::unique_ptr<WorkBuffer> buffer;
};

TEST_F(OnDemandTest, SameVerdictAsTheWholeBufferForEveryPreset) {
  for (const auto& [name, file] : SampleImages()) {
    MemoryFile source(file);
    const Verdict whole = RateImage(InBuffer(file), file.size(), "/scan/x.exe", 0);
    ExpectSameVerdict(whole, RateOnDemand(source, file.size()), name);
    for (const auto& [offset, count] : source.readsAt) {
      EXPECT_EQ(offset % WorkBuffer::kBlockSize, 0u) << name;
      EXPECT_EQ(count, 1) << name << ": block at " << offset << " read more than once";
    }
  }
}

TEST_F(OnDemandTest, SameVerdictAsTheWholeBufferForDamagedImages) {
  std::mt19937 random(11);
  int listed = 0;
  for (const auto& [name, original] : SampleImages()) {
    for (int round = 0; round < 150; ++round) {
      std::vector<std::uint8_t> file = original;
      // Flip bytes in the headers and the section table, and now and then
      // point a field anywhere in the 2 MiB or change the file's size.
      const int flips = 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < flips; ++i) {
        const std::size_t at = random() % std::min<std::size_t>(file.size(), 0x200);
        file[at] = static_cast<std::uint8_t>(random());
      }
      if (random() % 3 == 0) {
        const std::size_t at = 0x80 + random() % 0x180;
        const std::uint32_t value = static_cast<std::uint32_t>(random() % (WorkBuffer::kSize + 0x1000));
        for (int b = 0; b < 4 && at + b < file.size(); ++b) file[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
      }
      if (random() % 4 == 0) file.resize(1024 + random() % (WorkBuffer::kSize - 1024));
      MemoryFile source(file);
      const Verdict whole = RateImage(InBuffer(file), file.size(), "/scan/x.exe", 0);
      ExpectSameVerdict(whole, RateOnDemand(source, file.size()), name + " round " + std::to_string(round));
      for (const auto& [offset, count] : source.readsAt) ASSERT_EQ(count, 1) << name;
      listed += whole.Listed();
    }
  }
  EXPECT_GT(listed, 100);  // the damage leaves enough images rated to the end
}

TEST_F(OnDemandTest, ReadsOnlyTheBlocksTheRulesLookAt) {
  // Not an image: the first block decides.
  std::vector<std::uint8_t> text(WorkBuffer::kSize, 'a');
  MemoryFile plain(text);
  std::size_t blocks = 0;
  EXPECT_EQ(RateOnDemand(plain, text.size(), &blocks).outcome, RatingOutcome::kNoMzSignature);
  EXPECT_EQ(blocks, 1u);

  // A 2 MiB image reads its headers and the starts of its sections, not 512 blocks.
  const auto file = SampleImages()[5].second;
  MemoryFile image(file);
  EXPECT_TRUE(RateOnDemand(image, file.size(), &blocks).Listed());
  EXPECT_LE(blocks, 8u);
}

TEST_F(OnDemandTest, FileThatChangesSizeWhileReadIsRatedFromWhatWasRead) {
  // The version block lies in a far block of its own.
  const auto original = SampleImages()[6].second;
  struct Case {
    const char* what;
    int resizeAfter;
    std::size_t resizeTo;
  };
  for (const Case& c : {Case{"shrinks to nothing", 1, 0}, Case{"shrinks to its first block", 1, WorkBuffer::kBlockSize},
                        Case{"shrinks mid-block", 1, 0x122100 + 0x23}, Case{"grows", 1, WorkBuffer::kSize + 99}}) {
    MemoryFile source(original);
    source.resizeAfter = c.resizeAfter;
    source.resizeTo = c.resizeTo;
    const Verdict v = RateOnDemand(source, original.size());
    // What a whole read at the same moment would give: the bytes that were
    // there, zero after them, no further than the size taken at the start.
    std::vector<std::uint8_t> seen = original;
    seen.resize(std::max<std::size_t>(WorkBuffer::kBlockSize, std::min(c.resizeTo, original.size())));
    ExpectSameVerdict(RateImage(InBuffer(seen), original.size(), "/scan/x.exe", 0), v, c.what);
  }
}

TEST_F(OnDemandTest, AReadThatFailsAnywhereVoidsTheRating) {
  // Every block each image's rating reads, made to fail in turn: whatever
  // the zeros it leaves would have given, the file is not rated but
  // reported unreadable, with the reason.
  int cases = 0;
  for (const auto& [name, file] : SampleImages()) {
    MemoryFile probe(file);
    RateOnDemand(probe, file.size());
    for (const auto& [offset, count] : probe.readsAt) {
      MemoryFile failing(file);
      failing.failAt = offset;
      Error error;
      const Verdict v = RateOnDemand(failing, file.size(), nullptr, &error);
      EXPECT_EQ(v.outcome, RatingOutcome::kCannotOpen) << name << " at " << offset;
      EXPECT_TRUE(error.Is(std::errc::io_error)) << name << " at " << offset;
      ++cases;
    }
  }
  EXPECT_GT(cases, 8);  // more than one block of each image
  // A file that is no image fails in its first block just the same.
  MemoryFile text(std::vector<std::uint8_t>(4096, 'a'));
  text.failAt = 0;
  EXPECT_EQ(RateOnDemand(text, 4096).outcome, RatingOutcome::kCannotOpen);
}

}  // namespace
}  // namespace drevlin::testing
