#include "dialog/quarantine_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drevlin {
namespace {

QuarantineRecord Held(std::string stored, std::int64_t time, std::int32_t percent) {
  QuarantineRecord record;
  record.stored = std::move(stored);
  record.original = "/home/u/" + record.stored;
  record.time = time;
  record.percent = percent;
  return record;
}

std::vector<std::string> Names(const std::vector<QuarantineRecord>& records) {
  std::vector<std::string> names;
  for (const auto& record : records) names.push_back(record.stored);
  return names;
}

TEST(QuarantineViewTest, HighestPercentOrNewestFirst) {
  const std::vector<QuarantineRecord> held{Held("a", 100, 5), Held("b", 300, 28), Held("c", 200, 28)};
  EXPECT_EQ(Names(SortedHeld(held, HeldOrder::kPercent)), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(Names(SortedHeld(held, HeldOrder::kNewest)), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(Names(SortedHeld({Held("a", 100, 5), Held("b", 50, 28)}, HeldOrder::kNewest)),
            (std::vector<std::string>{"a", "b"}));
  const QuarantineRecord record = Held("setup.exe.001", 1714564800, 28);
  EXPECT_EQ(HeldColumnText(record, 0), "setup.exe.001");
  EXPECT_EQ(HeldColumnText(record, 1), "2024-05-01 12:00:00");
  EXPECT_EQ(HeldColumnText(record, 2), "28%");
  EXPECT_EQ(HeldColumnText(record, 3), "/home/u/setup.exe.001");
}

// The reasons a restore gives are worded in Chinese, keeping the folder and
// the system's words in brackets.
TEST(QuarantineViewTest, RestoreReasonsInTheWindowsLanguage) {
  const auto words = [](std::errc code) { return std::make_error_code(code).message(); };
  const struct {
    Error error;
    std::string shown;
  } cases[] = {
      {Error::System(std::make_error_code(std::errc::file_exists), Operation::kRestore),
       "原处已有同名的文件，不会覆盖（可用“恢复到...”放到别的目录）"},
      {Error::System(std::make_error_code(std::errc::no_such_file_or_directory), Operation::kOpen, "/gone"),
       "无法打开 /gone：文件或目录不存在 (" + words(std::errc::no_such_file_or_directory) + ")"},
      {Error::Of(ErrorKind::kNotHeld), "隔离区中没有以此名存储的文件"},
      {Error::Of(ErrorKind::kFolderOnPathIsLink, Operation::kOpen, "/x/d"), "无法打开 /x/d：路径上的某个文件夹是符号链接，不会跟随"},
      {Error::System(std::make_error_code(std::errc::permission_denied)), "没有权限 (" + words(std::errc::permission_denied) + ")"},
  };
  for (const auto& c : cases) EXPECT_EQ(RestoreReasonText(c.error), c.shown);

  RestoreRun run;
  run.results = {{"a", "/x/a", true, {}}, {"b", "/x/b", false, Error::Of(ErrorKind::kStoredFileMissing)}};
  run.notes = {{.kind = NoteKind::kStoredFileGone, .line = 4, .stored = "c", .path = "/x/c"}};
  EXPECT_EQ(RestoreResultText(run),
            "已恢复 1 个文件。\n1 个文件未能恢复，仍在隔离区：\n\nb -> /x/b\n    隔离文件夹中找不到这个存储的文件"
            "\n\n隔离区记录第 4 行：存储的文件 c（来自 /x/c）已不在隔离文件夹中");
  run.error = Error::System(std::make_error_code(std::errc::permission_denied), Operation::kOpen, "/q");
  EXPECT_EQ(RestoreResultText(run), "无法恢复：无法打开 /q：没有权限 (" + words(std::errc::permission_denied) + ")");
  // A file given back that the manifest could not record: what went back is
  // still counted.
  run.error = Error::Of(ErrorKind::kRestoredNotRecorded, Operation::kNone, "/x/a",
                        std::make_error_code(std::errc::no_space_on_device));
  run.notes.clear();
  EXPECT_TRUE(RestoreResultText(run).starts_with("已恢复 1 个文件。\n/x/a 已恢复，但无法写入隔离区的记录文件"))
      << RestoreResultText(run);
}

TEST(QuarantineViewTest, SummarySaysWhyTheQuarantineCannotBeRead) {
  QuarantineListing listing;
  listing.error = Error::Of(ErrorKind::kOpenToOthers, Operation::kNone, "/h/Virus-Quarantine");
  listing.refused = {"mallory", 0777};
  EXPECT_EQ(HeldSummaryText(listing),
            "无法读取隔离区：其他用户可以写入 /h/Virus-Quarantine，因此不使用：能改动它的人可以让恢复把文件放到任意位置。"
            "请将它移开，或改为只有您能写入（所有者 mallory，权限 0777）");
}

}  // namespace
}  // namespace drevlin
