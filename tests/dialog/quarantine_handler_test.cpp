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
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), "before");
  EXPECT_EQ(session.Findings().Count(), 2);
}
#endif

TEST(QuarantineStatusTextTest, SaysWhatMovedOrHowToStart) {
  const QuarantineMove moved{"/a", "/q/a", true, {}};
  const QuarantineMove stayed{"/b", {}, false, Error::Of(ErrorKind::kNotTheRatedFile)};
  QuarantineMove linked = moved;
  linked.otherLinks = 2;
  QuarantineMove unrecorded = moved;
  unrecorded.notRecorded = Error::Of(ErrorKind::kQuarantinedNotRecorded, Operation::kNone, "/q/a",
                                     std::make_error_code(std::errc::no_space_on_device));
  const struct {
    std::vector<QuarantineMove> moves;
    std::string status;
  } cases[] = {
      {{}, kTextNothingTicked},
      {{moved}, "隔离完成! 已隔离 1 个文件"},
      {{moved, moved, stayed}, "隔离完成! 已隔离 2 个文件，1 个文件未能隔离"},
      {{stayed}, "隔离完成! 已隔离 0 个文件，1 个文件未能隔离"},
      {{linked}, "隔离完成! 已隔离 1 个文件（另有 2 个硬链接仍指向此文件）"},
      {{linked, moved, linked}, "隔离完成! 已隔离 3 个文件（其中 2 个文件另有共 4 个硬链接仍指向它们）"},
      {{unrecorded, stayed}, "隔离完成! 已隔离 1 个文件，1 个文件未能隔离，1 个文件未能写入记录"},
  };
  for (const auto& c : cases) {
    QuarantineRun run;
    run.moves = c.moves;
    EXPECT_EQ(QuarantineStatusText(run), c.status);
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
  const std::string unrecorded = NotRecordedMessage(run);
  EXPECT_NE(unrecorded.find("/f/a.exe\n    已移入隔离区，存为 /q/a.exe，但无法写入隔离区的记录文件"), std::string::npos)
      << unrecorded;
  EXPECT_NE(unrecorded.find(std::make_error_code(std::errc::no_space_on_device).message()), std::string::npos)
      << unrecorded;
  EXPECT_EQ(unrecorded.find("/f/b.exe"), std::string::npos) << unrecorded;
  const std::string linked = OtherLinksMessage(run);
  EXPECT_NE(linked.find("/f/b.exe（另有 1 个硬链接）"), std::string::npos) << linked;
  EXPECT_EQ(linked.find("/f/a.exe"), std::string::npos) << linked;
}

TEST(FailedMovesMessageTest, LongListsAreCut) {
  QuarantineRun run;
  for (int i = 0; i < 5; ++i) run.moves.push_back({"/f" + std::to_string(i), {}, false, Error::Of(ErrorKind::kStopped)});
  const std::string text = FailedMovesMessage(run, 3);
  EXPECT_NE(text.find("/f2\n    未尝试：操作已被中止"), std::string::npos) << text;
  EXPECT_EQ(text.find("/f3"), std::string::npos);
  EXPECT_NE(text.find("另有 2 个"), std::string::npos);
}

#ifndef _WIN32  // the quarantine folder is placed through HOME
TEST_F(QuarantineHandlerTest, BeforeAnyScanItStillMakesTheFolderAndReports) {
  EXPECT_TRUE(OnQuarantine(dialog_, nullptr).moves.empty());
  EXPECT_TRUE(fs::is_directory(home_.Path() / "Virus-Quarantine"));
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), kTextNothingTicked);
}
#endif

}  // namespace
}  // namespace drevlin
