#include "text/failure_texts.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "scan/scan_session.h"
#include "scan/walk_folder.h"
#include "text/error_texts.h"

namespace drevlin {
namespace {

ScanSummary WithUnreadable(int files, int folders) {
  ScanSummary summary;
  for (int i = 0; i < files; ++i) {
    summary.unreadable.push_back({"/t/f" + std::to_string(i), false, Error::System(std::make_error_code(std::errc::permission_denied))});
  }
  for (int i = 0; i < folders; ++i) {
    summary.unreadable.push_back({"/t/d" + std::to_string(i) + "/", true,
                                  Error::System(std::make_error_code(std::errc::too_many_files_open))});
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
    const std::string text = IncompleteScanText(WithUnreadable(c.files, c.folders), Language::kChinese);
    EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
    EXPECT_EQ(text.find("另有"), std::string::npos) << text;
  }
  const std::string text = IncompleteScanText(WithUnreadable(1, 1), Language::kChinese);
  EXPECT_NE(text.find("\n/t/f0\n    没有权限 ("), std::string::npos) << text;
  EXPECT_NE(text.find("\n/t/d0/\n    打开的文件过多 ("), std::string::npos) << text;
}

// A box holds a screenful: eight entries (two lines each), then the count left.
TEST(IncompleteScanTextTest, ListsEightThenCountsTheRest) {
  const std::string text = IncompleteScanText(WithUnreadable(23, 2), Language::kChinese);
  EXPECT_NE(text.find("/t/f7\n"), std::string::npos);
  EXPECT_EQ(text.find("/t/f8"), std::string::npos);
  EXPECT_EQ(text.find("/t/d0"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n……另有 17 个")) << text;
}

// Two English words in a row: the start of a sentence the window must not show.
bool HasEnglishWords(std::string_view text) {
  static const std::regex kWords("[A-Za-z]{2,} [A-Za-z]{2,}");
  return std::regex_search(text.begin(), text.end(), kWords);
}

// The walk's own reason (a folder moved or replaced while it was walked)
// reaches the window in its words too.
TEST(IncompleteScanTextTest, TheWalksOwnReasonIsWordedInChinese) {
  ScanSummary summary;
  summary.unreadable.push_back({"/t/d/", true, FolderChangedError()});
  const std::string text = IncompleteScanText(summary, Language::kChinese);
  EXPECT_NE(text.find("/t/d/\n    扫描期间已被移动或替换"), std::string::npos) << text;
  EXPECT_FALSE(HasEnglishWords(text)) << text;
}

// Every kind of failure and every note has its Chinese wording, with no
// English sentence in it; the values stand where the wording puts them.
TEST(FailureTextsTest, EveryErrorAndNoteKindIsWordedInChinese) {
  for (int k = 1; k <= static_cast<int>(kLastErrorKind); ++k) {
    const auto kind = static_cast<ErrorKind>(k);
    const std::string text = ErrorText(Error::Of(kind, Operation::kMove, "/q/文件.exe"), Language::kChinese);
    EXPECT_FALSE(ErrorKindText(kind, Language::kChinese).empty()) << k;
    EXPECT_FALSE(HasEnglishWords(ErrorKindText(kind, Language::kChinese))) << k << ": " << text;
    EXPECT_NE(text.find("/q/文件.exe"), std::string::npos) << k << ": " << text;
  }
  for (int k = 0; k <= static_cast<int>(kLastNoteKind); ++k) {
    const QuarantineNote note{static_cast<NoteKind>(k), 7, "a.exe", "/home/u/a.exe",
                              Error::System(std::make_error_code(std::errc::permission_denied))};
    const std::string text = NoteText(note, Language::kChinese);
    EXPECT_FALSE(HasEnglishWords(NoteKindText(note.kind, Language::kChinese))) << k << ": " << text;
    EXPECT_EQ(text.find('{'), std::string::npos) << k << ": " << text;
    EXPECT_TRUE(text.ends_with("没有权限 (" + note.error->system.message() + ")")) << k << ": " << text;
  }
}

TEST(FailureTextsTest, SystemErrorsKeepTheSystemsWordsAndNeverGoBlank) {
  const auto words = [](std::errc code) { return std::make_error_code(code).message(); };
  const struct {
    Error error;
    std::string shown;
  } cases[] = {
      {Error::System(std::make_error_code(std::errc::permission_denied), Operation::kOpen, "/x"),
       "无法打开 /x：没有权限 (" + words(std::errc::permission_denied) + ")"},
      {Error::System(std::make_error_code(std::errc::no_space_on_device), Operation::kWrite),
       "磁盘空间不足 (" + words(std::errc::no_space_on_device) + ")"},
      {Error::Of(ErrorKind::kCopyKept, Operation::kMove, "/q/a.exe"),
       "复制后无法删除原文件，且它已不再是被评估的那个文件，因此被评估文件的副本也保留在隔离区中：/q/a.exe"},
      {Error::Of(ErrorKind::kNotTheRatedFile, Operation::kMove, {}, std::make_error_code(std::errc::io_error)),
       "已不再是被评估的那个文件（被替换或大小已变） (" + words(std::errc::io_error) + ")"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.error, Language::kChinese), c.shown);

  // A category whose message is empty still says something.
  class Silent : public std::error_category {
   public:
    const char* name() const noexcept override { return "silent"; }
    std::string message(int) const override { return {}; }
  };
  static const Silent silent;
  EXPECT_EQ(ErrorText(Error::System(std::error_code(42, silent)), Language::kChinese), "系统错误 42");
}

}  // namespace
}  // namespace drevlin
