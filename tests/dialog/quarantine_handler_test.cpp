#include "dialog/quarantine_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/quarantine_texts.h"
#include "support/memory_dialog.h"
#include "scan/scan_session.h"
#include "support/findings.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

const std::string kTextNothingTicked = "隔离完成! 没有勾选的文件：请先勾选要隔离的行";

// The Quarantine button's work and what the window then shows, one after
// the other (the window runs the first on its worker).
QuarantineRun OnQuarantine(Dialog& dialog, ScanSession* session) {
  const std::atomic<bool> stop{false};
  std::vector<std::int32_t> moved;
  QuarantineRun run = RunQuarantine(session, stop, {}, moved);
  ShowQuarantineRun(dialog, run);
  return run;
}

#ifndef _WIN32  // Windows takes the profile folder from the system, not from HOME
// Points HOME at a temporary folder for the test's length.
class QuarantineHandlerTest : public ::testing::Test {
 protected:
  TempFolder home_;
  testing::ScopedHome homeVariable_{home_.Path().string()};
  TempFolder files_;
  MemoryDialog dialog_;
};
#endif

#ifndef _WIN32  // the quarantine folder is placed through HOME
TEST_F(QuarantineHandlerTest, StatusSaysDoneAndCountsTheFilesLeft) {
  ScanSession session;
  testing::AddFinding(session, files_.Write("ok.exe", "1").string(), 30);
  testing::AddFinding(session, (files_.Path() / "gone.exe").string(), 20);
  testing::AddFinding(session, (files_.Path() / "gone2.exe").string(), 10);
  for (int r = 0; r < 3; ++r) session.Findings().SetTicked(r, true);

  const auto run = OnQuarantine(dialog_, &session);
  ASSERT_EQ(run.moves.size(), 3u);
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), "隔离完成! 已隔离 1 个文件，2 个文件未能隔离");
  EXPECT_EQ(session.Findings().Count(), 2);
  // One message names each file that stayed, with its reason.
  const auto messages = dialog_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  for (const char* name : {"gone.exe\n", "gone2.exe\n"}) {
    EXPECT_NE(messages[0].text.find((files_.Path() / name).string()), std::string::npos) << messages[0].text;
  }
  EXPECT_NE(messages[0].text.find("No such file or directory"), std::string::npos);
  EXPECT_EQ(messages[0].text.find("ok.exe"), std::string::npos);

  // Nothing ticked: a hint in the status line, and no message.
  for (int r = 0; r < 2; ++r) session.Findings().SetTicked(r, false);
  EXPECT_TRUE(OnQuarantine(dialog_, &session).moves.empty());
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), kTextNothingTicked);
  EXPECT_EQ(dialog_.Messages().size(), 1u);
}
#endif

#ifndef _WIN32  // the quarantine folder is placed through HOME
// What the core reports reaches the box in Chinese, never as an English
// sentence: a file swapped after the rating, and a quarantine folder others
// may write to.
TEST_F(QuarantineHandlerTest, FailuresAreWordedInChinese) {
  ScanSession session;
  const auto rated = files_.Write("swapped.exe", "rated");
  testing::AddFinding(session, rated.string(), 30);
  session.Findings().SetTicked(0, true);
  fs::remove(rated);
  files_.Write("swapped.exe", "another file");
  OnQuarantine(dialog_, &session);
  ASSERT_EQ(dialog_.Messages().size(), 1u);
  EXPECT_EQ(dialog_.Messages()[0].text,
            "1 个文件未能隔离，仍在原处：\n\n" + rated.string() + "\n    已不再是被评估的那个文件（被替换或大小已变）");

  fs::permissions(home_.Path() / "Virus-Quarantine", fs::perms::all);
  OnQuarantine(dialog_, &session);
  ASSERT_EQ(dialog_.Messages().size(), 2u);
  const std::string refused = dialog_.Messages()[1].text;
  EXPECT_TRUE(refused.starts_with("无法隔离：其他用户可以写入 " + (home_.Path() / "Virus-Quarantine").string() +
                                  "，因此不使用"))
      << refused;
  EXPECT_NE(refused.find("权限 0777）"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("others"), std::string::npos) << refused;
}
#endif

#ifndef _WIN32  // the quarantine folder is placed through HOME
TEST_F(QuarantineHandlerTest, AQuarantineFolderThatCannotBeMadeIsReportedOnce) {
  homeVariable_.Set((home_.Path() / "missing").string());
  ScanSession session;
  for (const char* name : {"a.exe", "b.exe"}) {
    testing::AddFinding(session, files_.Write(name, "x").string(), 30);
  }
  for (int r = 0; r < 2; ++r) session.Findings().SetTicked(r, true);
  dialog_.SetText(IDC_CURRENT_FILE, "before");
  EXPECT_TRUE(OnQuarantine(dialog_, &session).moves.empty());
  const auto messages = dialog_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find((home_.Path() / "missing").string()), std::string::npos) << messages[0].text;
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), kTextQuarantineFailed);
  EXPECT_EQ(session.Findings().Count(), 2);
}
#endif

// Every way a quarantine ends, as the status line and the box say it: a
// stop is never said as done, and the files it left untried are counted in
// the status, never listed as failures.
TEST(QuarantineOutcomeTest, StatusAndBoxSayHowTheRunEnded) {
  const QuarantineMove moved{"/a", "/q/a", true, {}};
  const QuarantineMove failed{"/b", {}, false, Error::Of(ErrorKind::kNotTheRatedFile)};
  const QuarantineMove untried{"/c", {}, false, Error::Of(ErrorKind::kStopped)};
  QuarantineMove linked = moved;
  linked.otherLinks = 2;
  const std::string failedBox = "1 个文件未能隔离，仍在原处：\n\n/b\n    已不再是被评估的那个文件（被替换或大小已变）";
  QuarantineRun waitStopped;
  waitStopped.interrupted = true;
  waitStopped.error = Error::Of(ErrorKind::kStoppedWhileBusy, Operation::kNone, "/h/Virus-Quarantine");
  QuarantineRun cannotBegin;
  cannotBegin.error = Error::Of(ErrorKind::kNoHomeFolder);
  const struct {
    const char* name;
    QuarantineRun run;
    std::string status;
    std::string box;  // empty: no box
  } cases[] = {
      {"nothing ticked", {}, kTextNothingTicked, ""},
      {"completed", {.moves = {moved, moved}}, "隔离完成! 已隔离 2 个文件", ""},
      {"completed, one failed", {.moves = {moved, failed}}, "隔离完成! 已隔离 1 个文件，1 个文件未能隔离", failedBox},
      {"all failed", {.moves = {failed}}, "隔离完成! 已隔离 0 个文件，1 个文件未能隔离", failedBox},
      {"stopped mid-quarantine", {.interrupted = true, .moves = {moved, untried, untried}},
       "隔离已停止：已隔离 1 个，未尝试 2 个", ""},
      {"stopped after a failure", {.interrupted = true, .moves = {moved, failed, untried}},
       "隔离已停止：已隔离 1 个，失败 1 个，未尝试 1 个", failedBox},
      {"stopped while waiting", waitStopped, std::string(kTextQuarantineStopped), ""},
      {"failed to begin", cannotBegin, std::string(kTextQuarantineFailed), "无法隔离：没有可存放隔离文件夹的主目录"},
      {"other links remain", {.moves = {linked}}, "隔离完成! 已隔离 1 个文件（另有 2 个硬链接仍指向此文件）",
       "以下文件另有硬链接，经由那些链接仍可运行：\n\n/a（另有 2 个硬链接）"},
      {"other links on two files", {.moves = {linked, moved, linked}},
       "隔离完成! 已隔离 3 个文件（其中 2 个文件另有共 4 个硬链接仍指向它们）",
       "以下文件另有硬链接，经由那些链接仍可运行：\n\n/a（另有 2 个硬链接）\n/a（另有 2 个硬链接）"},
  };
  for (const auto& c : cases) {
    MemoryDialog dialog;
    ShowQuarantineRun(dialog, c.run);
    EXPECT_EQ(dialog.GetText(IDC_CURRENT_FILE), c.status) << c.name;
    const auto messages = dialog.Messages();
    EXPECT_EQ(messages.empty() ? std::string() : messages[0].text, c.box) << c.name;
    EXPECT_LE(messages.size(), 1u) << c.name;
  }
}

// A file moved without its record is named with where it is now; files
// other links still reach are named too.
TEST(FailedMovesMessageTest, UnrecordedAndStillLinkedFilesAreNamed) {
  QuarantineRun run;
  run.moves.push_back({"/f/a.exe", "/q/a.exe", true, {}});
  run.moves.back().notRecorded = Error::Of(ErrorKind::kQuarantinedNotRecorded, Operation::kNone, "/q/a.exe",
                                           std::make_error_code(std::errc::no_space_on_device));
  run.moves.push_back({"/f/b.exe", "/q/b.exe", true, {}});
  run.moves.back().otherLinks = 1;
  EXPECT_EQ(QuarantineStatusText(run), "隔离完成! 已隔离 2 个文件（另有 1 个硬链接仍指向此文件），1 个文件未能写入记录");
  const std::string unrecorded = NotRecordedMessage(run);
  EXPECT_NE(unrecorded.find("/f/a.exe\n    已移入隔离区，存为 /q/a.exe，但无法写入隔离区的记录文件"), std::string::npos)
      << unrecorded;
  EXPECT_EQ(unrecorded.find("/f/b.exe"), std::string::npos) << unrecorded;
  const std::string linked = OtherLinksMessage(run);
  EXPECT_NE(linked.find("/f/b.exe（另有 1 个硬链接）"), std::string::npos) << linked;
  EXPECT_EQ(linked.find("/f/a.exe"), std::string::npos) << linked;
}

// A box lists at most a screenful of failures, then how many more there are.
TEST(FailedMovesMessageTest, LongListsAreCut) {
  QuarantineRun run;
  for (int i = 0; i < 5; ++i) {
    run.moves.push_back({"/f" + std::to_string(i), {}, false, Error::Of(ErrorKind::kNotRegularFile)});
  }
  for (int i = 0; i < 50; ++i) run.moves.push_back({"/u" + std::to_string(i), {}, false, Error::Of(ErrorKind::kStopped)});
  const std::string text = FailedMovesMessage(run, Language::kChinese, 3);
  EXPECT_TRUE(text.starts_with("5 个文件未能隔离")) << text;
  EXPECT_NE(text.find("/f2\n    已不再是普通文件"), std::string::npos) << text;
  EXPECT_EQ(text.find("/f3"), std::string::npos);
  EXPECT_EQ(text.find("/u"), std::string::npos) << "untried files are no failures";
  EXPECT_TRUE(text.ends_with("\n……另有 2 个")) << text;
}

#ifndef _WIN32  // the quarantine folder is placed through HOME
// A stop in the middle of the moves, with the real quarantine: the files
// done with are counted, the rest stay where they are, untried and unlisted.
TEST_F(QuarantineHandlerTest, AStopMidwaySaysHowFarItGot) {
  ScanSession session;
  testing::AddFinding(session, (files_.Path() / "gone.exe").string(), 40);
  for (const char* name : {"a.exe", "b.exe", "c.exe"}) testing::AddFinding(session, files_.Write(name, "x").string(), 30);
  for (int r = 0; r < 4; ++r) session.Findings().SetTicked(r, true);

  std::atomic<bool> stop{false};
  std::vector<std::int32_t> moved;
  std::vector<std::string> tried;
  const QuarantineRun run = RunQuarantine(&session, stop, {}, moved, [&](const Finding& f, const QuarantineMove& m) {
    tried.push_back(f.path.Whole());
    if (m.moved) stop = true;  // stopped once the first file has moved
  });
  ShowQuarantineRun(dialog_, run);
  EXPECT_EQ(tried.size(), 2u);
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), "隔离已停止：已隔离 1 个，失败 1 个，未尝试 2 个");
  ASSERT_EQ(dialog_.Messages().size(), 1u);
  EXPECT_TRUE(dialog_.Messages()[0].text.starts_with("1 个文件未能隔离，仍在原处：\n\n" + files_.Slash("gone.exe") + "\n"))
      << dialog_.Messages()[0].text;
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_EQ(session.Findings().Count(), 3);
  EXPECT_TRUE(fs::exists(files_.Path() / "b.exe"));
  EXPECT_TRUE(fs::exists(files_.Path() / "c.exe"));
}
#endif

#ifndef _WIN32  // the quarantine folder is placed through HOME
TEST_F(QuarantineHandlerTest, BeforeAnyScanItStillMakesTheFolderAndReports) {
  EXPECT_TRUE(OnQuarantine(dialog_, nullptr).moves.empty());
  EXPECT_TRUE(fs::is_directory(home_.Path() / "Virus-Quarantine"));
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), kTextNothingTicked);
}
#endif

}  // namespace
}  // namespace drevlin
