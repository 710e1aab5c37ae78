#include "rating/rate_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "dialog/control_ids.h"
#include "dialog/memory_dialog.h"
#include "rating/work_buffer.h"
#include "results/result_list.h"
#include "scan/scan_state.h"
#include "support/as_ordinary_user.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin::testing {
namespace {

namespace fs = std::filesystem;

// Notes whether every field and list operation happens inside one
// Exclusive step, and what pacing follows.
class RecordingDialog : public MemoryDialog {
 public:
  void Exclusive(const std::function<void()>& step) override {
    ++steps;
    inside = true;
    MemoryDialog::Exclusive(step);
    inside = false;
  }
  void SetText(int id, std::string_view text) override {
    if (!inside) ++outsideStep;
    MemoryDialog::SetText(id, text);
  }
  void Pace(int milliseconds) override {
    if (inside) ++outsideStep;  // pacing inside the step would stall the window
    paces.push_back(milliseconds);
  }
  int steps = 0;
  bool inside = false;
  int outsideStep = 0;
  std::vector<int> paces;
};

class RateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_suspiciousCount = 0;
    buffer = WorkBuffer::Allocate();
    ASSERT_TRUE(buffer);
  }

  // Rates as the walk does: a clear buffer before every file.
  void RateOne(const fs::path& path) {
    buffer->Clear();
    RateFile(path.string(), *buffer, dialog);
  }

  struct Row {
    std::string path, percent, level, company;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    ResultList& list = dialog.List();
    for (int r = 0; r < list.Count(); ++r) {
      rows.push_back({list.RowText(r, 0), list.RowText(r, 1), list.RowText(r, 2), list.RowText(r, 3)});
    }
    return rows;
  }
  std::vector<std::string> Percents() {
    std::vector<std::string> out;
    for (const Row& r : Rows()) out.push_back(r.percent);
    return out;
  }

  TempFolder folder;
  std::unique_ptr<WorkBuffer> buffer;
  RecordingDialog dialog;
};

TEST_F(RateFileTest, ListedFileIsReportedInOneStep) {
  // 81 points before the version weighting: 81 / 6 = 13 -> 5 %, with the company.
  const fs::path path = folder.Write("x[1](2).scr", PeImageBuilder::Dropper().VersionInfo(0x409, 0x4b0, u"Acme Ltd").Build());
  RateOne(path);
  EXPECT_EQ(g_suspiciousCount, 1);
  EXPECT_EQ(dialog.GetText(IDC_SUSPICIOUS_COUNT), "1");
  EXPECT_EQ(Rows(), (std::vector<Row>{{path.string(), "5%", " 低", "Acme Ltd"}}));
  EXPECT_EQ(dialog.List().Param(0), 0);
  EXPECT_EQ(dialog.steps, 1);
  EXPECT_EQ(dialog.outsideStep, 0);
  EXPECT_EQ(dialog.paces, std::vector<int>{1});
}

TEST_F(RateFileTest, SizeWindow) {
  const struct {
    std::size_t size;
    bool listed;
  } cases[] = {{1023, false}, {1024, true}, {WorkBuffer::kSize, true}, {WorkBuffer::kSize + 1, false}};
  for (const auto& c : cases) {
    g_suspiciousCount = 0;
    dialog.List().Clear();
    RateOne(folder.Write("sized.exe", PeImageBuilder::Typical().FileSize(c.size).Build()));
    EXPECT_EQ(dialog.List().Count(), c.listed ? 1 : 0) << c.size;
  }
}

// The whole size counts: 4 GiB + 2,000 bytes is not a 2,000-byte file.
TEST_F(RateFileTest, FileOverFourGibibytesIsNotRated) {
  const fs::path path = folder.Write("huge.exe", PeImageBuilder::Typical().FileSize(2000).Build());
  std::error_code ec;
  fs::resize_file(path, (std::uint64_t{1} << 32) + 2000, ec);
  if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
  RateOne(path);
  EXPECT_EQ(dialog.List().Count(), 0);
}

TEST_F(RateFileTest, FilesThatCannotBeReadAreSkipped) {
  const fs::path fifo = folder.Path() / "pipe.exe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  RateOne(fifo);  // must not block waiting for a writer
  RateOne(folder.Path() / "missing.exe");
  RateOne(folder.Path());  // a folder
  EXPECT_EQ(dialog.List().Count(), 0);
  EXPECT_EQ(dialog.steps, 0);
}

TEST_F(RateFileTest, UnreadableFileIsSkipped) {
  const fs::path locked = folder.Write("locked.exe", PeImageBuilder::Typical().Build());
  fs::permissions(locked, fs::perms::owner_write);
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const auto rateLocked = [&] {
    RateOne(locked);
    return dialog.List().Count() == 0 && g_suspiciousCount == 0;
  };
  ExpectAsOrdinaryUser(rateLocked);
}

TEST_F(RateFileTest, AttributesComeFromTheFullPath) {
  // Hidden (H13 10) and read-only (H14 3): 26 points, 11 %.
  const fs::path hidden = folder.Write(".x.exe", PeImageBuilder::Typical().Build());
  fs::permissions(hidden, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  RateOne(hidden);
  // A path over 259 bytes: attributes of a cut-short copy would fail and add both.
  const fs::path deep = folder.Write(std::string(120, 'a') + "/" + std::string(120, 'b') + "/x.exe",
                                     PeImageBuilder::Typical().Build());
  ASSERT_GT(deep.string().size(), 259u);
  RateOne(deep);
  EXPECT_EQ(Rows(), (std::vector<Row>{{hidden.string(), "11%", " 低", ""}, {deep.string(), "5%", " 低", ""}}));
}

// Rows stand by percentage, highest first; equal ones in the order found.
TEST_F(RateFileTest, RowsStayInOrder) {
  PeImageBuilder hundred = PeImageBuilder::Dropper();
  for (std::uint32_t i = 0; i < 10; ++i) hundred.AddSection({".rsrc", 0x5000 + 0x1000 * i, 0x200, 0x200, 0xA00});
  RateOne(folder.Write("a.exe", PeImageBuilder::Typical().Build()));   // 5 %
  RateOne(folder.Write("b.exe", PeImageBuilder::Dropper().Build()));   // 28 %
  RateOne(folder.Write("c.exe", PeImageBuilder::Typical().Build()));   // 5 %
  RateOne(folder.Write("d.exe", hundred.Build()));                      // 118 %
  RateOne(folder.Write("e.exe", PeImageBuilder::Typical().CheckSum(1).Build()));  // 3 %: not listed
  EXPECT_EQ(Percents(), (std::vector<std::string>{"118%", "28%", "5%", "5%"}));
  EXPECT_EQ(Rows()[2].path, (folder.Path() / "a.exe").string());
  EXPECT_EQ(Rows()[3].path, (folder.Path() / "c.exe").string());
  EXPECT_EQ(dialog.GetText(IDC_SUSPICIOUS_COUNT), "4");
}

// A row quarantined while the worker still adds findings: the next finding's
// parameter is its number in the scan, so no two rows share one and the
// order stays right.
TEST_F(RateFileTest, FindingAfterADeletedRowStillSorts) {
  PeImageBuilder hidden = PeImageBuilder::Typical();  // 10 % under a dot name
  RateOne(folder.Write("a.exe", PeImageBuilder::Typical().Build()));  // 5 %
  RateOne(folder.Write("b.exe", PeImageBuilder::Dropper().Build()));  // 28 %
  ASSERT_EQ(Percents(), (std::vector<std::string>{"28%", "5%"}));
  dialog.List().DeleteRow(1);
  RateOne(folder.Write(".c.exe", hidden.Build()));                     // 10 %
  RateOne(folder.Write("d.exe", PeImageBuilder::Typical().Build()));  // 5 %
  RateOne(folder.Write(".e.exe", hidden.Build()));                     // 10 %
  EXPECT_EQ(Percents(), (std::vector<std::string>{"28%", "10%", "10%", "5%"}));
  EXPECT_EQ(Rows()[1].path, (folder.Path() / ".c.exe").string());
  std::vector<std::int32_t> params;
  for (int r = 0; r < dialog.List().Count(); ++r) params.push_back(dialog.List().Param(r));
  EXPECT_EQ(params, (std::vector<std::int32_t>{1, 2, 4, 3}));
}

}  // namespace
}  // namespace drevlin::testing
