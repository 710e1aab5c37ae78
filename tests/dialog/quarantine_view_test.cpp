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
// the system's words; anything else is shown as the system said it.
TEST(QuarantineViewTest, RestoreReasonsInTheWindowsLanguage) {
  const struct {
    std::string reason, shown;
  } cases[] = {
      {"something is there now and is not overwritten (--restore-to DIR puts the file elsewhere)",
       "原处已有同名的文件，不会覆盖（可用“恢复到...”放到别的目录）"},
      {"cannot reach the folder /gone: No such file or directory", "无法进入目录 /gone: No such file or directory"},
      {"the quarantine holds no file stored as this name", "隔离区中没有以此名存储的文件"},
      {"Permission denied", "Permission denied"},
  };
  for (const auto& c : cases) EXPECT_EQ(RestoreReasonText(c.reason), c.shown);

  RestoreRun run;
  run.results = {{"a", "/x/a", true, {}}, {"b", "/x/b", false, "the stored file is not in the quarantine folder"}};
  EXPECT_EQ(RestoreResultText(run),
            "已恢复 1 个文件。\n1 个文件未能恢复，仍在隔离区：\n\nb -> /x/b\n    隔离文件夹中找不到这个存储的文件");
  run.error = "cannot reach the folder /q: Permission denied";
  EXPECT_EQ(RestoreResultText(run), "无法恢复：无法进入目录 /q: Permission denied");
}

}  // namespace
}  // namespace drevlin
