#include "scan/quarantine.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "scan/scan_session.h"
#include "support/findings.h"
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
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
    ::setenv("HOME", home_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (savedHome_) ::setenv("HOME", savedHome_->c_str(), 1); else ::unsetenv("HOME");
  }

  fs::path Vault() const { return home_.Path() / "Virus-Quarantine"; }

  // Rows at one percentage keep the order they are added in.
  void AddRow(const std::string& path, bool ticked) {
    testing::AddFinding(session_, path, 50);
    FindingList& list = session_.Findings();
    list.SetTicked(list.Count() - 1, ticked);
  }

  std::vector<std::string> RowPaths() {
    std::vector<std::string> out;
    for (int r = 0; r < List().Count(); ++r) out.push_back(List().At(r).path);
    return out;
  }

  FindingList& List() { return session_.Findings(); }

  std::vector<QuarantineMove> Quarantine(bool expectFolder = true) {
    auto moves = QuarantineTicked(session_);
    EXPECT_EQ(moves.has_value(), expectFolder);
    return moves.value_or(std::vector<QuarantineMove>{});
  }

  TempFolder home_;
  TempFolder files_;
  ScanSession session_;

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

  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_TRUE(moves[0].moved && moves[1].moved);
  EXPECT_EQ(moves[0].destination, (Vault() / "virus.exe").string());
  EXPECT_EQ(ReadBytes(Vault() / "virus.exe"), Bytes("A"));
  EXPECT_EQ(ReadBytes(Vault() / "other.dll"), Bytes("B"));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(keep));
  EXPECT_EQ(RowPaths(), std::vector<std::string>{keep.string()});

  struct stat st {};
  ASSERT_EQ(::stat(Vault().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(QuarantineTest, ATakenNameGetsAFreeNumberedOne) {
  fs::create_directory(Vault());
  const auto earlier = Vault() / "same.exe";
  WriteText(earlier, "earlier");
  WriteText(Vault() / "same.exe.002", "taken too");
  const auto one = files_.Write("x/same.exe", "one");
  const auto two = files_.Write("y/same.exe", "two");
  AddRow(one, true);
  AddRow(two, true);

  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].destination, (Vault() / "same.exe.001").string());
  EXPECT_EQ(moves[1].destination, (Vault() / "same.exe.003").string());
  EXPECT_EQ(ReadBytes(earlier), Bytes("earlier"));
  EXPECT_EQ(ReadBytes(Vault() / "same.exe.001"), Bytes("one"));
  EXPECT_EQ(ReadBytes(Vault() / "same.exe.002"), Bytes("taken too"));
  EXPECT_EQ(ReadBytes(Vault() / "same.exe.003"), Bytes("two"));
  EXPECT_EQ(List().Count(), 0);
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

  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), 4u);
  const bool moved[] = {false, true, false, true};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(moves[i].moved, moved[i]) << moves[i].source;
    EXPECT_EQ(moves[i].destination.empty(), !moved[i]);
    EXPECT_EQ(moves[i].error.empty(), moved[i]);
  }
  EXPECT_EQ(RowPaths(), (std::vector<std::string>{gone1.string(), gone2.string(), plain.string()}));
  EXPECT_TRUE(List().IsTicked(0) && List().IsTicked(1));
  EXPECT_TRUE(fs::exists(Vault() / "ok1.exe") && fs::exists(Vault() / "ok2.exe"));
  EXPECT_EQ(FailedMoves(moves), 2);
}

TEST_F(QuarantineTest, NoTickedRowStillMakesTheFolderAndReports) {
  AddRow(files_.Write("a.exe", "a"), false);
  EXPECT_TRUE(Quarantine().empty());
  EXPECT_TRUE(fs::is_directory(Vault()));
  EXPECT_EQ(List().Count(), 1);
}

}  // namespace
}  // namespace drevlin
