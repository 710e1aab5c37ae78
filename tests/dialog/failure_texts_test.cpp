/*
 * Checks the message shown when a scan could not read everything: a first line of counts, then the
 * paths with their reasons, cut after twenty. Both tests build a ScanSummary in memory through
 * WithUnreadable and search the returned text, so no real file is involved.
 */
#include "dialog/failure_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "scan/scan_session.h"

namespace drevlin {
namespace {

// Files go in before folders, an order the cut-off test relies on: its twenty listed places are
// all taken by files.
ScanSummary WithUnreadable(int files, int folders) {
  ScanSummary summary;
  for (int i = 0; i < files; ++i) {
    summary.unreadable.push_back({"/t/f" + std::to_string(i), false, std::make_error_code(std::errc::permission_denied)});
  }
  for (int i = 0; i < folders; ++i) {
    summary.unreadable.push_back({"/t/d" + std::to_string(i) + "/", true,
                                  std::make_error_code(std::errc::too_many_files_open)});
  }
  return summary;
}

// The counts read as a sentence, a zero left out; each path comes with its reason.
TEST(IncompleteScanTextTest, CountsAsASentenceThenEachPathAndWhy) {
  const struct {
    int files, folders;
    std::string firstLine;
  } cases[] = {
      {1, 0, "扫描不完整：1 个文件无法读取。"},
      {0, 1, "扫描不完整：1 个文件夹无法读取。"},
      {2, 3, "扫描不完整：2 个文件和 3 个文件夹无法读取。"},
  };
  for (const auto& c : cases) {
    const std::string text = IncompleteScanText(WithUnreadable(c.files, c.folders));
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
    EXPECT_EQ(text.find("另有"), std::string::npos) << text;
  }
  const std::string text = IncompleteScanText(WithUnreadable(1, 1));
  // The match stops at the opening bracket because the system's own words follow it and differ
  // between platforms.
  EXPECT_NE(text.find("\n/t/f0\n    没有权限 ("), std::string::npos) << text;
  EXPECT_NE(text.find("\n/t/d0/\n    打开的文件过多 ("), std::string::npos) << text;
}

TEST(IncompleteScanTextTest, ListsTwentyThenCountsTheRest) {
  // 23 files and 2 folders make 25 entries: f0 to f19 are listed, leaving 3 files and 2 folders,
  // hence the 5 in the last line.
  const std::string text = IncompleteScanText(WithUnreadable(23, 2));
  EXPECT_NE(text.find("/t/f19\n"), std::string::npos);
  EXPECT_EQ(text.find("/t/f20"), std::string::npos);
  EXPECT_EQ(text.find("/t/d0"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n……另有 5 个")) << text;
}

}  // namespace
}  // namespace drevlin
