/*
 * Drives OnQuarantine through a dialog whose result list is filled by hand, then compares the
 * returned moves, the files on disk and the rows that are left. HOME is redirected before a test
 * adds rows, because the files are expected in Virus-Quarantine below it. The files to be moved
 * come from a second temporary folder, so a source cannot be mistaken for a file already
 * quarantined. Rows must be added and ticked before the call, as the ticks choose what is moved.
 */
#include "results/quarantine.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/dialog_texts.h"
#include "dialog/memory_dialog.h"
#include "results/columns.h"
#include "results/result_list.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;

void WriteText(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// Points HOME at a temporary folder for the test's length.
class QuarantineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is copied because the pointer from getenv may no longer be valid after the setenv
    // that follows.
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
    ::setenv("HOME", home_.Path().c_str(), 1);
  }
  void TearDown() override {
    // A HOME that was not set is removed again, not set to an empty text, so later tests in this
    // process find the environment unchanged.
    if (savedHome_) ::setenv("HOME", savedHome_->c_str(), 1); else ::unsetenv("HOME");
  }

  fs::path Quarantine() const { return home_.Path() / "Virus-Quarantine"; }

  void AddRow(const std::string& path, bool ticked) {
    ResultList& list = dialog_.List();
    // Rows go in at the end and are not sorted, so moves[i] can be matched to the i-th ticked row
    // in call order.
    const int row = list.Insert(list.Count(), path);
    list.SetColumnText(row, kColumnPercent, "50%");
    list.SetTicked(row, ticked);
  }

  std::vector<std::string> RowPaths() {
    std::vector<std::string> out;
    for (int r = 0; r < dialog_.List().Count(); ++r) out.push_back(dialog_.List().RowText(r, kColumnPath));
    return out;
  }

  TempFolder home_;
  TempFolder files_;
  MemoryDialog dialog_;

 private:
  std::optional<std::string> savedHome_;
};

TEST_F(QuarantineTest, MovesTickedFilesAndRemovesTheirRows) {
  const auto a = files_.Write("a/virus.exe", "A");
  const auto keep = files_.Write("a/keep.exe", "K");
  const auto b = files_.Write("b/c/other.dll", "B");
  AddRow(a, true);
  AddRow(keep, false);
  AddRow(b, true);

  const auto moves = OnQuarantine(dialog_);
  // The unticked row between the two ticked ones gets no entry, so b is moves[1] although its row
  // was 2.
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_TRUE(moves[0].moved && moves[1].moved);
  EXPECT_EQ(moves[0].destination, (Quarantine() / "virus.exe").string());
  EXPECT_EQ(ReadBytes(Quarantine() / "virus.exe"), Bytes("A"));
  EXPECT_EQ(ReadBytes(Quarantine() / "other.dll"), Bytes("B"));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(keep));
  EXPECT_EQ(RowPaths(), std::vector<std::string>{keep.string()});
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), kTextQuarantineDone);

  struct stat st {};
  ASSERT_EQ(::stat(Quarantine().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(QuarantineTest, ATakenNameGetsAFreeNumberedOne) {
  fs::create_directory(Quarantine());
  const auto earlier = Quarantine() / "same.exe";
  WriteText(earlier, "earlier");
  WriteText(Quarantine() / "same.exe.002", "taken too");
  const auto one = files_.Write("x/same.exe", "one");
  const auto two = files_.Write("y/same.exe", "two");
  AddRow(one, true);
  AddRow(two, true);

  const auto moves = OnQuarantine(dialog_);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].destination, (Quarantine() / "same.exe.001").string());
  EXPECT_EQ(moves[1].destination, (Quarantine() / "same.exe.003").string());
  EXPECT_EQ(ReadBytes(earlier), Bytes("earlier"));
  EXPECT_EQ(ReadBytes(Quarantine() / "same.exe.001"), Bytes("one"));
  EXPECT_EQ(ReadBytes(Quarantine() / "same.exe.002"), Bytes("taken too"));
  EXPECT_EQ(ReadBytes(Quarantine() / "same.exe.003"), Bytes("two"));
  EXPECT_EQ(dialog_.List().Count(), 0);
}

TEST_F(QuarantineTest, FilesThatCannotBeMovedKeepTheirTickedRows) {
  // Missing files cannot be moved; the search from the top passes them over.
  const auto gone1 = files_.Path() / "gone1.exe";
  const auto gone2 = files_.Path() / "gone2.exe";
  const auto plain = files_.Write("plain.exe", "p");
  AddRow(gone1.string(), true);
  AddRow(files_.Write("ok1.exe", "1"), true);
  AddRow(gone2.string(), true);
  AddRow(plain, false);
  AddRow(files_.Write("ok2.exe", "2"), true);

  const auto moves = OnQuarantine(dialog_);
  ASSERT_EQ(moves.size(), 4u);
  // One entry for each ticked row, failures included: gone1, ok1, gone2, ok2. The unticked
  // plain.exe has none.
  const bool moved[] = {false, true, false, true};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(moves[i].moved, moved[i]) << moves[i].source;
    EXPECT_EQ(moves[i].destination.empty(), !moved[i]);
    EXPECT_EQ(moves[i].error.empty(), moved[i]);
  }
  // Rows 1 and 4 went with their files while rows 0 and 2 failed and stayed, so the remaining rows
  // close up without changing order.
  EXPECT_EQ(RowPaths(), (std::vector<std::string>{gone1.string(), gone2.string(), plain.string()}));
  EXPECT_TRUE(dialog_.List().IsTicked(0) && dialog_.List().IsTicked(1));
  EXPECT_TRUE(fs::exists(Quarantine() / "ok1.exe") && fs::exists(Quarantine() / "ok2.exe"));
  // The number counts failed moves only: two of the four tried.
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), std::string(kTextQuarantineDone) + " 2 个文件未能隔离");
}

TEST_F(QuarantineTest, NoTickedRowStillMakesTheFolderAndReports) {
  AddRow(files_.Write("a.exe", "a"), false);
  EXPECT_TRUE(OnQuarantine(dialog_).empty());
  EXPECT_TRUE(fs::is_directory(Quarantine()));
  EXPECT_EQ(dialog_.List().Count(), 1);
  EXPECT_EQ(dialog_.GetText(IDC_CURRENT_FILE), kTextQuarantineDone);
}

}  // namespace
}  // namespace drevlin
