#include "dialog/quarantine_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog/held_control.h"
#include "dialog/quarantine_handler.h"
#include "dialog/scan_control.h"
#include "platform/folder.h"
#include "platform/sha256.h"
#include "scan/scan_session.h"
#include "support/findings.h"
#include "support/memory_dialog.h"
#include "support/pe_image_builder.h"
#include "support/scoped_home.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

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
  EXPECT_EQ(HeldColumnText(record, 0, false, Language::kChinese), "setup.exe.001");
  EXPECT_EQ(HeldColumnText(record, 1, false, Language::kChinese), LocalTimeText(record.time));
  EXPECT_EQ(HeldColumnText(record, 2, false, Language::kChinese), "28%");
  EXPECT_EQ(HeldColumnText(record, 3, false, Language::kChinese), "/home/u/setup.exe.001");
}

// A held archive shows its members' highest percent, and its tooltip names
// the members it was taken for (escaped like every name), highest first.
TEST(QuarantineViewTest, AnArchiveShowsItsMembers) {
  QuarantineRecord zip = Held("setup.zip", 1, 45);
  zip.members = {{"bin/tool.exe", 45, {}}, {"inner.zip!\x1b[2Jx.exe", 12, {}}, {"c.exe", 5, {}}};
  zip.membersLeftOut = 4;
  EXPECT_EQ(HeldColumnText(zip, 2, false, Language::kChinese), "45%");
  EXPECT_EQ(HeldToolTipText(zip, Language::kChinese, 2),
            "/home/u/setup.zip\n因压缩包中的这些成员而隔离：\n45%  bin/tool.exe\n12%  inner.zip!\\x1B[2Jx.exe\n"
            "……另有 5 个成员");
  EXPECT_EQ(HeldToolTipText(zip, Language::kEnglish),
            "/home/u/setup.zip\nQuarantined for these members of the archive:\n45%  bin/tool.exe\n"
            "12%  inner.zip!\\x1B[2Jx.exe\n5%  c.exe\n… and 4 more members");
  EXPECT_EQ(HeldToolTipText(Held("a.exe", 1, 9), Language::kEnglish), "/home/u/a.exe");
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
  for (const auto& c : cases) EXPECT_EQ(RestoreReasonText(c.error, RestoreTarget::kOriginal, Language::kChinese), c.shown);
  // Into a folder the user chose: that folder is named, and the command
  // just used is not suggested.
  EXPECT_EQ(RestoreReasonText(cases[0].error, RestoreTarget::kChosenFolder, Language::kChinese),
            "所选目录中已有同名的文件，不会覆盖（可另选一个目录）");

  RestoreRun run;
  run.results = {{"a", "/x/a", true, {}}, {"b", "/x/b", false, Error::Of(ErrorKind::kStoredFileMissing)}};
  run.notes = {{.kind = NoteKind::kStoredFileGone, .line = 4, .stored = "c", .path = "/x/c"}};
  EXPECT_EQ(RestoreResultText(run, RestoreTarget::kOriginal, Language::kChinese),
            "已恢复 1 个文件。\n1 个文件未能恢复，仍在隔离区：\n\nb -> /x/b\n    隔离文件夹中找不到这个存储的文件"
            "\n\n隔离区记录第 4 行：存储的文件 c（来自 /x/c）已不在隔离文件夹中");
  run.error = Error::System(std::make_error_code(std::errc::permission_denied), Operation::kOpen, "/q");
  EXPECT_EQ(RestoreResultText(run, RestoreTarget::kOriginal, Language::kChinese), "无法恢复：无法打开 /q：没有权限 (" + words(std::errc::permission_denied) + ")");
  // A file given back that the manifest could not record: what went back is
  // still counted.
  run.error = Error::Of(ErrorKind::kRestoredNotRecorded, Operation::kNone, "/x/a",
                        std::make_error_code(std::errc::no_space_on_device));
  run.notes.clear();
  EXPECT_TRUE(RestoreResultText(run, RestoreTarget::kOriginal, Language::kChinese).starts_with("已恢复 1 个文件。\n/x/a 已恢复，但无法写入隔离区的记录文件"))
      << RestoreResultText(run, RestoreTarget::kOriginal, Language::kChinese);
  // A restore stopped part way: the files it left are counted, never listed
  // as failures.
  RestoreRun stopped;
  stopped.interrupted = true;
  stopped.results = {{"a", "/x/a", true, {}}, {"b", "/x/b", false, Error::Of(ErrorKind::kStopped)},
                     {"c", "/x/c", false, Error::Of(ErrorKind::kStopped)}};
  EXPECT_EQ(RestoreResultText(stopped, RestoreTarget::kOriginal, Language::kChinese), "已恢复 1 个文件。恢复已停止：未尝试 2 个。");
}

TEST(QuarantineViewTest, SummarySaysWhyTheQuarantineCannotBeRead) {
  QuarantineListing listing;
  listing.error = Error::Of(ErrorKind::kOpenToOthers, Operation::kNone, "/h/Virus-Quarantine");
  listing.refused = {"mallory", 0777};
  EXPECT_EQ(HeldSummaryText(listing, Language::kChinese),
            "无法读取隔离区：其他用户可以写入 /h/Virus-Quarantine，因此不使用：能改动它的人可以让恢复把文件放到任意位置。"
            "请将它移开，或改为只有您能写入（所有者 mallory，权限 0777）");
}

// Times are shown in the local time, whatever zone that is.
TEST(QuarantineViewTest, TimesAreLocal) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
  EXPECT_EQ(LocalTimeText(1714564800), "2024-05-01 20:00:00");
  ::setenv("TZ", "EST5", 1);
  ::tzset();
  EXPECT_EQ(LocalTimeText(1714564800), "2024-05-01 07:00:00");
  if (saved) {
    ::setenv("TZ", before.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// What the 隔离区 dialog draws, kept in memory.
class MemorySurface : public HeldSurface {
 public:
  void SetSummary(std::string_view text) override { summary = text; }
  void SetNotes(std::string_view line, std::string_view whole) override {
    notesLine = line;
    notesWhole = whole;
  }
  void ShowRows(std::span<const HeldRow> shown) override { rows.assign(shown.begin(), shown.end()); }
  void EnableCommands(const HeldCommands& on) override { commands = on; }
  bool Confirm(std::string_view text) override {
    questions.emplace_back(text);
    const bool yes = answers.empty() || answers.front();
    if (!answers.empty()) answers.pop_front();
    return yes;
  }
  void ShowMessage(std::string_view text, bool warning) override { messages.push_back({std::string(text), warning}); }

  struct Message {
    std::string text;
    bool warning;
  };
  std::string summary, notesLine, notesWhole;
  std::vector<HeldRow> rows;
  HeldCommands commands;
  std::deque<bool> answers;  // Confirm's answers, Yes when none are left
  std::vector<std::string> questions;
  std::vector<Message> messages;
};

#ifndef _WIN32  // the quarantine folder is placed through HOME
// Takes what the view's worker hands over, as the window does when woken,
// until it has nothing under way; false after 20 seconds.
bool SettleView(HeldControl& view) {
  for (int i = 0; i < 2000; ++i) {
    view.OnWake();
    if (!view.Busy()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A quarantine in a home of its own holding `names`, each taken at 30 %.
class HeldViewTest : public ::testing::Test {
 protected:
  void Quarantine(const std::vector<std::string>& names) {
    ScanSession session;
    for (const std::string& name : names) testing::AddFinding(session, files_.Write(name, name).string(), 30);
    for (int r = 0; r < session.Findings().Count(); ++r) session.Findings().SetTicked(r, true);
    const std::atomic<bool> stop{false};
    std::vector<std::int32_t> moved;
    const QuarantineRun run = RunQuarantine(&session, stop, {}, moved);
    ASSERT_EQ(run.Failed(), 0);
  }
  std::filesystem::path Held() const { return home_.Path() / "Virus-Quarantine"; }
  // The row showing `stored` (its mark put aside); -1 for none.
  int RowOf(const std::string& stored) const {
    for (std::size_t r = 0; r < view_.Shown().size(); ++r) {
      if (view_.Shown()[r].stored == stored) return static_cast<int>(r);
    }
    return -1;
  }
  std::string Present(std::size_t count) const {
    return "隔离区 " + Held().string() + " 中有 " + std::to_string(count) + " 个文件";
  }

  testing::TempFolder home_;
  testing::ScopedHome homeVariable_{home_.Path().string()};
  testing::TempFolder files_;
  MemorySurface surface_;
  HeldControl view_{surface_, [] {}};
};

// A stored file deleted by hand and a damaged manifest line: the header
// counts only the files there, the line under the list says both, the
// gone row is marked, and it can only be dropped, never restored.
TEST_F(HeldViewTest, NotesAreShownAndGoneRowsMarked) {
  Quarantine({"a.exe", "b.exe", "c.exe"});
  std::filesystem::remove(Held() / "b.exe");
  std::ofstream(Held() / "manifest.jsonl", std::ios::app) << "not json\n";
  view_.Refresh();
  ASSERT_TRUE(SettleView(view_));

  EXPECT_EQ(surface_.summary, Present(2) + "（另有 1 条记录的文件已丢失）");
  EXPECT_EQ(surface_.notesLine, "注意：1 个文件已丢失（已标出，可“移除记录”）；记录文件中 1 行已损坏，已跳过。");
  EXPECT_NE(surface_.notesWhole.find("存储的文件 b.exe"), std::string::npos) << surface_.notesWhole;
  ASSERT_EQ(surface_.rows.size(), 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    const bool gone = view_.Shown()[r].stored == "b.exe";
    EXPECT_EQ(surface_.rows[r].gone, gone);
    EXPECT_EQ(surface_.rows[r].cells[0], (gone ? std::string(std::string_view("（文件已丢失）")) : "") + view_.Shown()[r].stored);
  }

  struct {
    std::vector<int> selected;
    bool restore, drop;
  } const selections[] = {
      {{RowOf("b.exe")}, false, true},
      {{RowOf("a.exe")}, true, false},
      {{RowOf("a.exe"), RowOf("b.exe")}, true, true},
      {{}, false, false},
  };
  for (const auto& s : selections) {
    view_.OnSelection(s.selected);
    EXPECT_EQ(surface_.commands.restore, s.restore) << s.selected.size();
    EXPECT_EQ(surface_.commands.remove, s.restore) << s.selected.size();
    EXPECT_EQ(surface_.commands.drop, s.drop) << s.selected.size();
    EXPECT_TRUE(surface_.commands.open);
  }

  // Restoring a selection that holds the gone row restores the other only.
  const int rows[] = {RowOf("a.exe"), RowOf("b.exe")};
  view_.Restore(rows, {});
  ASSERT_TRUE(SettleView(view_));
  EXPECT_TRUE(std::filesystem::exists(files_.Path() / "a.exe"));
  ASSERT_EQ(surface_.messages.size(), 1u);
  EXPECT_EQ(surface_.messages[0].text.substr(0, surface_.messages[0].text.find('\n')), "已恢复 1 个文件。");
  EXPECT_EQ(surface_.summary, Present(1) + "（另有 1 条记录的文件已丢失）");
}

// Into a folder already holding the name: the chosen folder is blamed.
// The quarantine folder itself is refused as the target.
TEST_F(HeldViewTest, RestoreIntoAChosenFolder) {
  Quarantine({"a.exe"});
  view_.Refresh();
  ASSERT_TRUE(SettleView(view_));
  testing::TempFolder into;
  into.Write("a.exe", "another");
  const int rows[] = {0};
  view_.Restore(rows, into.Path().string());
  ASSERT_TRUE(SettleView(view_));
  ASSERT_EQ(surface_.messages.size(), 1u);
  EXPECT_NE(surface_.messages[0].text.find("所选目录中已有同名的文件"), std::string::npos) << surface_.messages[0].text;
  EXPECT_EQ(surface_.messages[0].text.find("原处"), std::string::npos) << surface_.messages[0].text;
  EXPECT_TRUE(surface_.messages[0].warning);

  view_.Restore(rows, Held().string() + "/.");
  EXPECT_FALSE(view_.Busy());
  ASSERT_EQ(surface_.messages.size(), 2u);
  EXPECT_EQ(surface_.messages[1].text, std::string_view("不能恢复到隔离文件夹本身：请选择别的目录。"));
  EXPECT_EQ(surface_.summary, Present(1));
}

// The manifest's lines that name `stored`.
int LinesNaming(const std::filesystem::path& manifest, const std::string& stored) {
  std::ifstream in(manifest);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find("\"" + stored + "\"") != std::string::npos;
  return count;
}

// 永久删除 asks first, naming the count of files still there; No leaves
// everything. Yes deletes them for good, journaled in the manifest, and
// the list shows what is left. 移除记录 drops the record of a gone file the
// same way, and the notes go with it.
TEST_F(HeldViewTest, DeleteAndDropAfterAsking) {
  Quarantine({"a.exe", "b.exe", "c.exe"});
  std::filesystem::remove(Held() / "c.exe");
  view_.Refresh();
  ASSERT_TRUE(SettleView(view_));
  const int all[] = {RowOf("a.exe"), RowOf("b.exe"), RowOf("c.exe")};

  surface_.answers = {false};
  view_.Delete(all);
  EXPECT_EQ(surface_.questions, std::vector<std::string>{"永久删除 2 个文件？此操作无法撤销。"});
  EXPECT_FALSE(view_.Busy());
  EXPECT_TRUE(std::filesystem::exists(Held() / "a.exe"));

  const int linesBefore = LinesNaming(Held() / "manifest.jsonl", "a.exe");
  view_.Delete(all);
  ASSERT_TRUE(SettleView(view_));
  for (const char* name : {"a.exe", "b.exe"}) EXPECT_FALSE(std::filesystem::exists(Held() / name)) << name;
  EXPECT_GT(LinesNaming(Held() / "manifest.jsonl", "a.exe"), linesBefore);
  ASSERT_EQ(surface_.messages.size(), 1u);
  EXPECT_TRUE(surface_.messages[0].text.starts_with("已永久删除 2 个文件。")) << surface_.messages[0].text;
  EXPECT_FALSE(surface_.messages[0].warning);
  EXPECT_EQ(surface_.summary, Present(0) + "（另有 1 条记录的文件已丢失）");
  ASSERT_EQ(surface_.rows.size(), 1u);
  EXPECT_TRUE(surface_.rows[0].gone);
  // Read afresh, the manifest holds only the gone record, with no damage.
  const QuarantineListing listing = ListQuarantined();
  ASSERT_EQ(listing.held.size(), 1u);
  ASSERT_EQ(listing.notes.size(), 1u);
  EXPECT_EQ(listing.notes[0].kind, NoteKind::kStoredFileGone);

  const int gone[] = {0};
  view_.DropGone(gone);
  ASSERT_TRUE(SettleView(view_));
  EXPECT_EQ(surface_.questions.back(), "移除 1 条记录？这些记录的文件已不在隔离文件夹中。");
  ASSERT_EQ(surface_.messages.size(), 2u);
  EXPECT_TRUE(surface_.messages[1].text.starts_with("已移除 1 条记录。")) << surface_.messages[1].text;
  EXPECT_EQ(surface_.summary, Present(0));
  EXPECT_TRUE(surface_.rows.empty());
  EXPECT_TRUE(surface_.notesLine.empty());
}

// 标记为安全 asks first, then adds each stored file's recorded SHA-256 and
// size to allowed.txt and only then gives the file back. A file that cannot
// go back stays marked, and the box says so; into a list that cannot be
// changed nothing is marked and nothing restored.
TEST_F(HeldViewTest, MarkSafeMarksThenRestores) {
  testing::TempFolder config;
  testing::ScopedVariable xdg("XDG_CONFIG_HOME", config.Path().string());
  const std::filesystem::path list = config.Path() / "drevlin" / "allowed.txt";
  const auto listed = [&](std::string_view content) {
    const auto bytes = testing::ReadBytes(list);
    const std::string text(bytes.begin(), bytes.end());
    return text.find(HexText(Sha256Of(content)) + " " + std::to_string(content.size()) + " ") != std::string::npos;
  };
  Quarantine({"a.exe", "b.exe", "c.exe"});
  view_.Refresh();
  ASSERT_TRUE(SettleView(view_));
  view_.OnSelection(std::vector{RowOf("a.exe")});
  EXPECT_TRUE(surface_.commands.markSafe);

  surface_.answers = {false};
  view_.MarkSafe(std::vector{RowOf("a.exe")});
  EXPECT_EQ(surface_.questions, std::vector<std::string>{"将 1 个文件标记为安全并恢复？它们的内容以后不再列为可疑。"});
  EXPECT_FALSE(view_.Busy());
  EXPECT_FALSE(std::filesystem::exists(list));

  view_.MarkSafe(std::vector{RowOf("a.exe")});
  ASSERT_TRUE(SettleView(view_));
  EXPECT_TRUE(listed("a.exe"));
  EXPECT_TRUE(std::filesystem::exists(files_.Path() / "a.exe"));
  ASSERT_EQ(surface_.messages.size(), 1u);
  EXPECT_EQ(surface_.messages[0].text, "已标记为安全：1 个文件。\n已恢复 1 个文件。");
  EXPECT_FALSE(surface_.messages[0].warning);
  EXPECT_EQ(surface_.summary, Present(2));

  // Its original place is taken: marked all the same, and said.
  files_.Write("b.exe", "another b");
  view_.MarkSafe(std::vector{RowOf("b.exe")});
  ASSERT_TRUE(SettleView(view_));
  EXPECT_TRUE(listed("b.exe"));
  ASSERT_EQ(surface_.messages.size(), 2u);
  EXPECT_TRUE(surface_.messages[1].text.starts_with("已标记为安全：1 个文件。\n已恢复 0 个文件。")) << surface_.messages[1].text;
  EXPECT_TRUE(surface_.messages[1].text.ends_with("未能恢复的文件仍标记为安全：它们的内容再次出现时不会列出。"))
      << surface_.messages[1].text;
  EXPECT_TRUE(surface_.messages[1].warning);
  EXPECT_EQ(surface_.summary, Present(2));

  std::filesystem::permissions(list.parent_path(), std::filesystem::perms::all);
  view_.MarkSafe(std::vector{RowOf("c.exe")});
  ASSERT_TRUE(SettleView(view_));
  EXPECT_FALSE(listed("c.exe"));
  ASSERT_EQ(surface_.messages.size(), 3u);
  EXPECT_TRUE(surface_.messages[2].text.starts_with("无法标记为安全，因此未恢复任何文件：")) << surface_.messages[2].text;
  EXPECT_TRUE(surface_.messages[2].warning);
  EXPECT_FALSE(std::filesystem::exists(files_.Path() / "c.exe"));
  EXPECT_EQ(surface_.summary, Present(2));
}

// The view follows the window's quarantines: one that ends while the view
// is open, and one that waited for another Drevlin as the view did, whichever
// of the two then reads the folder first.
TEST_F(HeldViewTest, RefreshesWhenTheWindowsQuarantineEnds) {
  Quarantine({"old.exe"});
  for (const char* name : {"new1.exe", "new2.exe"}) files_.Write(name, testing::PeImageBuilder::Typical().Build());
  MemoryDialog dialog;
  ScanControl control(dialog);
  control.OnQuarantineEnded([this] { view_.Refresh(); });
  dialog.SetText(IDC_SCAN_PATH, files_.Slash());
  control.OnStartScan();
  control.WaitForWorker();
  ASSERT_EQ(control.Shown().Count(), 2);
  view_.Refresh();
  ASSERT_TRUE(SettleView(view_));
  EXPECT_EQ(surface_.summary, Present(1));

  control.Shown().SetTicked(0, true);
  control.OnQuarantine();
  control.WaitForWorker();
  ASSERT_TRUE(SettleView(view_));
  EXPECT_EQ(surface_.summary, Present(2));
  EXPECT_EQ(surface_.rows.size(), 2u);

  std::optional<Folder> holder;
  {
    auto opened = Folder::Open(Held().string(), Hold::kPinned);
    ASSERT_TRUE(opened && opened->Lock());
    holder = std::move(opened).value();
  }
  control.Shown().SetTicked(0, true);
  control.OnQuarantine();
  view_.Refresh();
  for (int i = 0; i < 2000 && surface_.summary != std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（关闭此窗口可取消）"); ++i) {
    view_.OnWake();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(surface_.summary, std::string_view("另一个 Drevlin 正在使用隔离区，等待中……（关闭此窗口可取消）"));
  holder.reset();
  control.WaitForWorker();
  ASSERT_TRUE(SettleView(view_));
  EXPECT_EQ(surface_.summary, Present(3));
  EXPECT_EQ(surface_.rows.size(), 3u);
}
#endif

}  // namespace
}  // namespace drevlin
