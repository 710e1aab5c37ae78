#include "dialog/quarantine_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/memory_dialog.h"
#include "scan/scan_session.h"
#include "support/findings.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Points HOME at a temporary folder for the test's length.
class QuarantineHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
    ::setenv("HOME", home_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (savedHome_) ::setenv("HOME", savedHome_->c_str(), 1); else ::unsetenv("HOME");
  }

  TempFolder home_;
  TempFolder files_;
  MemoryDialog dialog_;

 private:
  std::optional<std::string> savedHome_;
};

TEST_F(QuarantineHandlerTest, StatusSaysDoneAndCountsTheFilesLeft) {
  ScanSession session;
  testing::AddFinding(session, files_.Write("ok.exe", "1").string(), 30);
  testing::AddFinding(session, (files_.Path() / "gone.exe").string(), 20);
  testing::AddFinding(session, (files_.Path() / "gone2.exe").string(), 10);
  for (int r = 0; r < 3; ++r) session.Findings().SetTicked(r, true);

  const auto moves = OnQuarantine(dialog_, &session);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), std::string(kTextQuarantineDone) + " 2 个文件未能隔离");
  EXPECT_EQ(session.Findings().Count(), 2);

  // Nothing ticked: the status is the plain one.
  for (int r = 0; r < 2; ++r) session.Findings().SetTicked(r, false);
  EXPECT_TRUE(OnQuarantine(dialog_, &session).empty());
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), kTextQuarantineDone);
}

TEST_F(QuarantineHandlerTest, BeforeAnyScanItStillMakesTheFolderAndReports) {
  EXPECT_TRUE(OnQuarantine(dialog_, nullptr).empty());
  EXPECT_TRUE(fs::is_directory(home_.Path() / "Virus-Quarantine"));
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), kTextQuarantineDone);
}

}  // namespace
}  // namespace drevlin
