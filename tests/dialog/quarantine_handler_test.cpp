#include "dialog/quarantine_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/quarantine_texts.h"
#include "platform/folder.h"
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
  const QuarantineMove stayed{"/b", {}, false, "why"};
  const struct {
    std::vector<QuarantineMove> moves;
    std::string status;
  } cases[] = {
      {{}, kTextNothingTicked},
      {{moved}, "隔离完成! 已隔离 1 个文件"},
      {{moved, moved, stayed}, "隔离完成! 已隔离 2 个文件，1 个文件未能隔离"},
      {{stayed}, "隔离完成! 已隔离 0 个文件，1 个文件未能隔离"},
  };
  for (const auto& c : cases) {
    QuarantineRun run;
    run.moves = c.moves;
    EXPECT_EQ(QuarantineStatusText(run), c.status);
  }
}

#ifndef _WIN32  // the quarantine folder is placed through HOME
// The window's thread never hangs on another Drevlin's lock.
TEST_F(QuarantineHandlerTest, AnotherHolderIsSaidAtOnceAndNothingMoves) {
  ScanSession session;
  const auto file = files_.Write("a.exe", "1");
  testing::AddFinding(session, file.string(), 30);
  session.Findings().SetTicked(0, true);
  EXPECT_TRUE(OnQuarantine(dialog_, nullptr).moves.empty());  // makes the folder
  const auto holder = Folder::Open((home_.Path() / "Virus-Quarantine").string(), Hold::kPinned);
  ASSERT_TRUE(holder && holder->Lock());

  const auto run = OnQuarantine(dialog_, &session);
  EXPECT_TRUE(run.moves.empty());
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), kTextQuarantineBusy);
  ASSERT_FALSE(dialog_.Messages().empty());
  EXPECT_NE(dialog_.Messages().back().text.find(kTextQuarantineBusy), std::string::npos);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(session.Findings().Count(), 1);
}
#endif

TEST(FailedMovesMessageTest, LongListsAreCut) {
  QuarantineRun run;
  for (int i = 0; i < 5; ++i) run.moves.push_back({"/f" + std::to_string(i), {}, false, "why"});
  const std::string text = FailedMovesMessage(run, 3);
  EXPECT_NE(text.find("/f2\n    why"), std::string::npos) << text;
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
