// The window's scans and the user's lists: allowed.txt and excluded.txt are
// read for each scan, and what cannot be used is said after it; 标记为安全
// of the row menu marks a row's content (a member's own) and the row leaves.
#ifndef _WIN32  // the configuration folder is placed through XDG_CONFIG_HOME

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "dialog/control_ids.h"
#include "dialog/recording_dialog.h"
#include "dialog/scan_control.h"
#include "platform/sha256.h"
#include "scan/quarantine_manifest.h"
#include "support/pe_image_builder.h"
#include "support/scoped_home.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::PeImageBuilder;
using testing::ReadBytes;
using testing::TempFolder;

const std::vector<std::uint8_t> kDropper = PeImageBuilder::Dropper().Build();  // 28 %
const std::vector<std::uint8_t> kTypical = PeImageBuilder::Typical().Build();  // 5 %

// The line that marks `bytes` safe, as a user may write it by hand.
std::string AllowLine(const std::vector<std::uint8_t>& bytes, const std::string& rest = {}) {
  return HexText(Sha256Of(bytes)) + " " + std::to_string(bytes.size()) + rest + "\n";
}

class WindowListsTest : public ::testing::Test {
 protected:
  // The configuration folder, made as the user's own when missing.
  fs::path Config() const {
    const fs::path folder = config_.Path() / "drevlin";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    return folder;
  }
  void WriteList(std::string_view name, std::string_view text) const {
    const fs::path list = Config() / name;
    fs::remove(list);
    config_.Write("drevlin/" + std::string(name), text);
    fs::permissions(list, fs::perms::owner_read | fs::perms::owner_write);
  }
  std::string AllowedText() const {
    const auto bytes = ReadBytes(config_.Path() / "drevlin" / "allowed.txt");
    return {bytes.begin(), bytes.end()};
  }

  void Scan() {
    dialog_.SetText(IDC_SCAN_PATH, tree_.Slash());
    control_.OnStartScan();
    control_.WaitForWorker();
  }
  // The paths the window lists, in its order.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int r = 0; r < control_.Shown().Count(); ++r) rows.push_back(control_.Shown().At(r).path);
    return rows;
  }
  int RowOf(const std::string& path) {
    for (int r = 0; r < control_.Shown().Count(); ++r) {
      if (control_.Shown().At(r).path == path) return r;
    }
    return -1;
  }
  // 标记为安全 on the rows of `paths`, run to its end.
  void MarkSafe(const std::vector<std::string>& paths) {
    std::vector<int> rows;
    for (const std::string& path : paths) rows.push_back(RowOf(path));
    ASSERT_TRUE(control_.CanMarkSafe());
    control_.OnMarkSafe(rows);
    EXPECT_FALSE(dialog_.IsEnabled(IDC_BTN_START)) << "it runs on the worker, as a quarantine does";
    control_.WaitForWorker();
    EXPECT_TRUE(dialog_.IsEnabled(IDC_BTN_START));
  }

  TempFolder home_;
  testing::ScopedHome homeVariable_{home_.Path().string()};
  TempFolder config_;
  testing::ScopedVariable xdg_{"XDG_CONFIG_HOME", config_.Path().string()};
  TempFolder tree_;
  testing::RecordingDialog dialog_;
  ScanControl control_{dialog_};
};

// Every scan reads both lists anew: a file marked safe is scanned but not
// listed, an excluded folder is not entered, and the counts say so.
TEST_F(WindowListsTest, EachScanUsesTheListsAsTheyStandThen) {
  tree_.Write("keep.exe", kTypical);
  tree_.Write("safe.exe", kDropper);
  tree_.Write("skipped/x.exe", kDropper);
  tree_.Write("note.txt", "plain");
  WriteList("allowed.txt", "# by hand\n" + AllowLine(kDropper, " 2024-05-01  from the vendor"));
  WriteList("excluded.txt", "skipped/\n");
  Scan();
  EXPECT_EQ(Rows(), std::vector<std::string>{tree_.Slash("keep.exe")});
  EXPECT_EQ(dialog_.GetText(IDC_SCANNED_COUNT), "3");
  EXPECT_EQ(dialog_.GetText(IDC_SUSPICIOUS_COUNT), "1");
  EXPECT_TRUE(dialog_.Messages().empty());

  fs::remove(Config() / "allowed.txt");
  fs::remove(Config() / "excluded.txt");
  Scan();
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(dialog_.GetText(IDC_SCANNED_COUNT), "5");  // the log of the first scan too
}

// A list refused or damaged is said after the scan, first in its box; the
// scan goes on without a refused list, and a damaged line costs only itself.
TEST_F(WindowListsTest, WhatCannotBeUsedIsSaidAfterTheScan) {
  tree_.Write("safe.exe", kDropper);
  tree_.Write("skipped/x.exe", kDropper);
  struct Case {
    const char* what;
    std::string allowed, excluded;
    void (*spoil)(const fs::path& config);
    bool needsRoot;
    std::vector<std::string> said;
    std::size_t rows;
  };
  const Case cases[] = {
      {"a list others may write", AllowLine(kDropper), "skipped/\n",
       [](const fs::path& config) { fs::permissions(config / "allowed.txt", fs::perms::all); }, false,
       {"其他用户可以写入 " + (Config() / "allowed.txt").string(), "扫描不使用它，因此可能列出更多文件"}, 1},
      {"damaged lines", "not a digest\n" + AllowLine(kDropper), "../up\nskipped/\n", nullptr, false,
       {"您的列表中有 2 行已损坏，已跳过（其余各行照常使用）：\n" + (Config() / "allowed.txt").string() +
            " 第 1 行已跳过：不以 SHA-256（64 个十六进制数字）开头\n" + (Config() / "excluded.txt").string() +
            " 第 1 行已跳过：模式中不能有“..”文件夹"},
       0},
      {"a folder another user owns", AllowLine(kDropper), "skipped/\n",
       [](const fs::path& config) { ASSERT_EQ(::chown(config.c_str(), 65534, 65534), 0); }, true,
       {Config().string() + " 属于其他用户，因此不使用"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && ::geteuid() != 0) continue;  // only root can give a folder away
    ASSERT_EQ(::chown(Config().c_str(), ::geteuid(), ::getegid()), 0);
    WriteList("allowed.txt", c.allowed);
    WriteList("excluded.txt", c.excluded);
    if (c.spoil) c.spoil(Config());
    const std::size_t before = dialog_.Messages().size();
    Scan();
    EXPECT_EQ(Rows().size(), c.rows);
    const auto messages = dialog_.Messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back().style, MessageStyle::kOwnedWarning);
    EXPECT_TRUE(messages.back().text.starts_with(c.said.front())) << messages.back().text;
    for (const std::string& said : c.said) EXPECT_NE(messages.back().text.find(said), std::string::npos) << said;
  }
}

// The day a line was written on: today's (UTC), or yesterday's when the
// test ran across midnight.
bool MarkedToday(const std::string& line, std::int64_t before) {
  const std::string date = line.substr(line.rfind(' ') + 1, 10);
  return date == UtcTimeText(before).substr(0, 10) || date == UtcTimeText(std::time(nullptr)).substr(0, 10);
}

// 标记为安全 on a row: its content is added to allowed.txt, dated today with
// no note; the row leaves, with the row of another hard link to the same
// file; the next scan lists neither. The counts stay the scan's.
TEST_F(WindowListsTest, ARowMarkedSafeLeavesAndTheNextScanDoesNotListIt) {
  const fs::path dropper = tree_.Write("a.exe", kDropper);
  ASSERT_EQ(::link(dropper.c_str(), (tree_.Path() / "link.exe").c_str()), 0);
  tree_.Write("b.exe", kTypical);
  Scan();
  ASSERT_EQ(Rows().size(), 3u);

  const std::int64_t before = std::time(nullptr);
  MarkSafe({tree_.Slash("a.exe")});
  EXPECT_EQ(Rows(), std::vector<std::string>{tree_.Slash("b.exe")});
  EXPECT_EQ(control_.Session()->Findings().Count(), 1) << "the scan's own list agrees";
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), "已标记为安全：1 个文件");
  EXPECT_EQ(dialog_.GetText(IDC_SUSPICIOUS_COUNT), "3");
  EXPECT_TRUE(dialog_.Messages().empty());
  const std::string list = AllowedText();
  EXPECT_TRUE(list.starts_with(AllowLine(kDropper).substr(0, 64 + 1 + std::to_string(kDropper.size()).size()) + " "))
      << list;
  EXPECT_TRUE(MarkedToday(list.substr(0, list.size() - 1), before)) << list;
  EXPECT_EQ(list.find("  "), std::string::npos) << "no note";

  Scan();
  EXPECT_EQ(Rows(), std::vector<std::string>{tree_.Slash("b.exe")});
  EXPECT_EQ(dialog_.GetText(IDC_SUSPICIOUS_COUNT), "1");
}

// A member row marks that member's own bytes: its row leaves, and the other
// members of the archive (ticked together with it) stay, as the next scan
// shows them.
TEST_F(WindowListsTest, AMemberRowMarksItsOwnContent) {
  tree_.Write("setup.zip", testing::WriteArchive(testing::ArchiveForm::kZip, {{"bin/a.exe", kDropper}, {"b.exe", kTypical}}));
  Scan();
  const std::string a = tree_.Slash("setup.zip") + "!bin/a.exe", b = tree_.Slash("setup.zip") + "!b.exe";
  ASSERT_EQ(Rows(), (std::vector<std::string>{a, b}));
  control_.Shown().SetTicked(0, true);
  EXPECT_TRUE(control_.Shown().IsTicked(1)) << "the archive moves whole";

  MarkSafe({a});
  EXPECT_EQ(Rows(), std::vector<std::string>{b});
  EXPECT_TRUE(AllowedText().starts_with(AllowLine(kDropper).substr(0, 64))) << AllowedText();
  Scan();
  EXPECT_EQ(Rows(), std::vector<std::string>{b});
}

// Nothing is marked for a file replaced since it was rated (what lies
// there now was never listed), nor into a list others may change; the
// rows stay and a box says why.
TEST_F(WindowListsTest, NothingIsMarkedThatWasNotRatedOrIntoAListRefused) {
  const struct {
    const char* what;
    void (*spoil)(const TempFolder& tree, const fs::path& config);
    std::string status;
    MessageStyle style;
    std::vector<std::string> said;
  } cases[] = {
      {"the file changed",
       [](const TempFolder& tree, const fs::path&) { tree.Write("a.exe", "no image any more"); },
       "已标记为安全：0 个文件，1 个未能标记", MessageStyle::kOwnedError,
       {"1 个文件未能标记为安全，仍列在表中：", "a.exe", "已不再是被评估的那个文件"}},
      {"the configuration folder open to others",
       [](const TempFolder&, const fs::path& config) { fs::permissions(config, fs::perms::all); },
       "已标记为安全：0 个文件，1 个未能标记", MessageStyle::kOwnedCaution, {"无法标记为安全：", "其他用户可以写入"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Config());
    tree_.Write("a.exe", kDropper);
    Scan();
    ASSERT_EQ(Rows().size(), 1u);
    c.spoil(tree_, Config());
    const std::size_t before = dialog_.Messages().size();
    MarkSafe({tree_.Slash("a.exe")});
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), c.status);
    const auto messages = dialog_.Messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_EQ(messages.back().style, c.style);
    for (const std::string& said : c.said) EXPECT_NE(messages.back().text.find(said), std::string::npos) << messages.back().text;
    EXPECT_FALSE(fs::exists(Config() / "allowed.txt"));
  }
}

}  // namespace
}  // namespace drevlin

#endif  // _WIN32
