// drevlin-scan end to end: the built program run on built folder trees.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "cli/cli_options.h"
#include "cli/progress_line.h"
#include "cli/quarantine_report.h"
#include "cli/scan_report.h"
#include "cli/terminal_text.h"
#include "dialog/control_ids.h"
#include "support/memory_dialog.h"
#include "dialog/scan_control.h"
#include "platform/folder.h"
#include "platform/sha256.h"
#include "text/cli_texts.h"
#include "rating/verdict.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"
#include "text/error_texts.h"

namespace drevlin::cli {
namespace {

namespace fs = std::filesystem;
using drevlin::testing::PeImageBuilder;
using drevlin::testing::ReadBytes;
using drevlin::testing::TempFolder;
using nlohmann::json;

// What one run of the program left behind. `status` is the exit status, or -1 when the process
// ended in another way, such as by a signal, so -1 can never be mistaken for a real exit. `out`
// and `err` hold the captured bytes unchanged.
struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Builds the string from the byte range, so NULs and bytes that are no UTF-8 survive. The tests
// compare names, manifests and logs byte for byte through this and would miss differences if the
// text were cleaned up on the way.
std::string Slurp(const fs::path& path) {
  const auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// Whether process `pid` has a handler for SIGINT yet.
bool CatchesInterrupt(pid_t pid) {
  // Linux lists a process's signal masks in its status file under /proc. A file that cannot be
  // opened yields no lines, so the answer is then false.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The mask is hexadecimal, with signal n at bit n-1. SIGINT is 2, so a mask of 4002 shifted
    // right by one gives 2001, whose lowest bit is set: the signal is handled. The tab after the
    // seven characters of "SigCgt:" is skipped by stoull.
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
  }
  return false;
}

// Runs drevlin-scan with `args`, HOME set to `home` (and the configuration
// folder to `home`/.config/drevlin), and captures its output.
// With `interrupt`, sends Ctrl-C's signal once the program handles it; with
// `asOrdinaryUser`, runs without root's rights (as user 65534) when the tests
// run as root. `output` (if given) takes standard output instead.
CommandResult RunScan(const std::vector<std::string>& args, const fs::path& home, bool interrupt = false,
                      bool asOrdinaryUser = false, const char* output = nullptr) {
  // Output goes to files, not pipes. A pipe holds a limited amount, and since this process reads
  // nothing until the child has ended, a long report would fill it and both would wait for each
  // other.
  TempFolder capture;
  const fs::path outPath = capture.Path() / "out";
  const fs::path errPath = capture.Path() / "err";
  const pid_t pid = ::fork();
  // The child either becomes the scanner through execv or leaves through _exit; it never returns
  // into the test. _exit matters because a plain exit would run the test program's own exit
  // handlers and flush its copied buffers a second time.
  if (pid == 0) {
    // With `output` given, the capture file "out" is not created, so such a run is judged by its
    // status and its standard error, not by `run.out`.
    const int out = ::open(output ? output : outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::setenv("HOME", home.c_str(), 1);
    // The user's lists come from the test's own home, never the real one.
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    // The group goes first: once the user is no longer root, the process may not change its group.
    // The capture files are already open here, so the program can still write to them although
    // they belong to root with mode 0600. Status 126 marks rights that could not be dropped and
    // 127 a program that could not be started; the tests expect neither.
    if (asOrdinaryUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
    // execv wants an array of non-const pointers ended by a null, with the program's own path
    // first. The pointers lead into `args`, which the child has as its own copy and which outlives
    // the call.
    std::vector<char*> argv{const_cast<char*>(DREVLIN_SCAN_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(DREVLIN_SCAN_BINARY, argv.data());
    ::_exit(127);
  }
  // A signal sent before the handler is installed would end the program by the default action, and
  // `status` would be -1 where 130 is expected. So the handler has to be seen first, which makes
  // `interrupt` fit for commands that install one.
  if (interrupt) {
    while (!CatchesInterrupt(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The handler may be installed before the work starts; this pause gives the program a little
    // time to get into the work the signal is meant to stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGINT);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  CommandResult run;
  // WEXITSTATUS means something only after a normal exit, so a child killed by a signal is
  // reported as -1.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  // Read only after waitpid has returned: by then the child has ended and nothing more is written
  // to the two files.
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  return run;
}

// A tree with two listed images at different levels, two plain files, and
// the images in different folders.
struct Tree {
  // Two separate folders: the program keeps its lists and the quarantine under `home`, so what a
  // run writes there stays outside the scanned `root` and does not change the counts of a later
  // scan.
  TempFolder root;
  TempFolder home;
  // Many tests below count on exactly this content: four files scanned and two listed, low.exe at
  // 5 percent and drop.exe above it. A file added here changes the totals they expect.
  Tree() {
    root.Write("low.exe", PeImageBuilder::Typical().Build());
    root.Write("sub/deeper/drop.exe", PeImageBuilder::Dropper().Build());
    root.Write("notes.txt", std::string_view("not an executable"));
    root.Write("sub/readme.md", std::string_view("# nothing here"));
  }
  // Carries no separator at its end; the tests append "/low.exe" and the like and compare the
  // result with the paths the program prints.
  std::string Folder() const { return root.Path().string(); }
};

TEST(DrevlinScanTest, JsonListsFindingsInOrderAndWritesNothingIntoTheTree) {
  Tree tree;
  // The exit status tells the outcome: 1 when something is listed, 0 when nothing is, 2 for a
  // failure and 130 after an interruption. The tests below keep to this scheme.
  const CommandResult run = RunScan({"--json", "--quiet", tree.Folder()}, tree.home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  const json doc = json::parse(run.out);
  EXPECT_EQ(doc["folder"], tree.Folder());
  EXPECT_EQ(doc["scanned"], 4);
  EXPECT_EQ(doc["suspicious"], 2);
  // An assertion that stops the test, because `doc` is const and indexing a const JSON array past
  // its end is undefined rather than an error.
  ASSERT_EQ(doc["findings"].size(), 2u);
  // The higher percentage comes first, so drop.exe leads although it lies deeper in the tree than
  // low.exe.
  const json& high = doc["findings"][0];
  const json& low = doc["findings"][1];
  EXPECT_EQ(high["path"], tree.Folder() + "/sub/deeper/drop.exe");
  EXPECT_EQ(high["level"], "medium");
  EXPECT_GT(high["percent"].get<int>(), 5);
  EXPECT_EQ(low["path"], tree.Folder() + "/low.exe");
  // Five percent is the lowest rating that is still listed (--explain words anything less as
  // "below 5 %"), so low.exe sits right on the border and shows that the border itself counts as
  // listed.
  EXPECT_EQ(low["percent"], 5);
  EXPECT_EQ(low["level"], "low");
  EXPECT_EQ(low["company"], "");
  // The extra field with the exact bytes appears only for a path that is not valid UTF-8, which
  // this one is.
  EXPECT_FALSE(low.contains("path_bytes"));
  EXPECT_FALSE(fs::exists(tree.root.Path() / "tolbrin.log"));
  EXPECT_EQ(run.err, "");
}

TEST(DrevlinScanTest, FolderIsKeptAsGivenWithOneSeparatorAdded) {
  Tree tree;
  // The folder is given with its slash already there. The expected path has a single slash before
  // low.exe, so the program must add a separator only where none stands.
  const CommandResult run = RunScan({"--json", "-q", tree.Folder() + "/"}, tree.home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(json::parse(run.out)["findings"][1]["path"], tree.Folder() + "/low.exe");
}

TEST(DrevlinScanTest, CleanTreeExitsZeroWithTable) {
  TempFolder root, home;
  root.Write("a.txt", std::string_view("plain"));
  const CommandResult run = RunScan({root.Path().string()}, home.Path());
  EXPECT_EQ(run.status, 0) << run.err;
  // The last line says how long the scan took.
  EXPECT_TRUE(std::regex_match(run.out, std::regex("Scanned 1 files; 0 suspicious in [0-9]+\\.[0-9] s\\.\n")))
      << run.out;
}

// --lang zh words what a person reads in Chinese: the table, the warnings,
// the errors, the rule descriptions. The JSON stays the same bytes, its
// error texts included.
TEST(DrevlinScanTest, LangZhWordsTheMessagesButNeverTheJson) {
  Tree tree;
  // An empty manifest inside a folder of this name is enough for the scan to skip the folder. That
  // gives both runs a message to show: worded in the chosen language on standard error, in English
  // inside the JSON.
  const fs::path skipped = tree.root.Path() / "v/Virus-Quarantine";
  tree.root.Write("v/Virus-Quarantine/manifest.jsonl", std::string_view());

  const CommandResult english = RunScan({"--json", "-q", tree.Folder()}, tree.home.Path());
  const CommandResult chinese = RunScan({"--json", "-q", "--lang", "zh", tree.Folder()}, tree.home.Path());
  ASSERT_EQ(english.status, 1) << english.err;
  EXPECT_EQ(chinese.status, 1) << chinese.err;
  // Whole outputs can be compared because the JSON document holds nothing that changes from run to
  // run, such as the time the scan took.
  EXPECT_EQ(chinese.out, english.out);
  EXPECT_NE(english.out.find("skipped: a quarantine folder"), std::string::npos) << english.out;
  EXPECT_EQ(chinese.err, "drevlin-scan: “" + skipped.string() + "/”：隔离区文件夹，已跳过\n");

  const CommandResult table = RunScan({"--lang=zh", "-q", tree.Folder()}, tree.home.Path());
  EXPECT_EQ(table.status, 1) << table.err;
  EXPECT_TRUE(table.out.starts_with("百分比   级别    ")) << table.out;
  // The time differs with every run, so the totals line is matched by a pattern, and the end
  // anchor makes sure that nothing follows it.
  EXPECT_TRUE(std::regex_search(table.out, std::regex("\n已扫描 4 个文件；2 个可疑，用时 [0-9.]+ 秒。\n$"))) << table.out;

  // Complete messages, the line pointing to --help included, so a part left in English would show
  // as a difference. The first case fails while listing the folder, the second already while
  // reading the arguments.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } errors[] = {
      {{"--lang", "zh", (tree.root.Path() / "gone").string()},
       "drevlin-scan: 无法列出文件夹“" + (tree.root.Path() / "gone").string() + "”：它不存在\n"},
      {{"--lang", "zh", "a", "b"}, "drevlin-scan: 请给出恰好一个要扫描的文件夹 FOLDER\n运行 --help 查看更多说明。\n"},
  };
  for (const auto& e : errors) {
    const CommandResult run = RunScan(e.args, tree.home.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, e.err);
  }
  // A language the program does not know is a usage error; it does not fall back to English.
  EXPECT_EQ(RunScan({"--lang", "fr", tree.Folder()}, tree.home.Path()).status, 2);

  // The rules as the rule table words them in Chinese.
  const CommandResult rules = RunScan({"--list-rules", "--lang", "zh"}, tree.home.Path());
  EXPECT_EQ(rules.status, 0) << rules.err;
  // The expected wording is taken from the rule table itself, so rewording a rule needs no change
  // here. What is tested is that the Chinese column gets printed.
  EXPECT_NE(rules.out.find(std::string(RuleInfoOf(RuleId::kH11).chinese)), std::string::npos) << rules.out;
  const CommandResult explained =
      RunScan({"--explain", "--lang", "zh", (tree.root.Path() / "low.exe").string()}, tree.home.Path());
  EXPECT_EQ(explained.status, 1) << explained.err;
  EXPECT_NE(explained.out.find("\n  结果：已列出，低\n  触发的规则：\n"), std::string::npos) << explained.out;
}

TEST(DrevlinScanTest, ElapsedTimeForAPerson) {
  // Below a minute one decimal is shown, above it whole minutes and seconds. The choice follows
  // the rounded value: 59.94 gives 59.9 s, while 59.96 would round to 60.0 s and so becomes 1 min
  // 0 s. A negative time is shown as zero.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0.04, " in 0.0 s"}, {1.26, " in 1.3 s"},      {59.94, " in 59.9 s"},
               {59.96, " in 1 min 0 s"}, {125.4, " in 2 min 5 s"}, {-1, " in 0.0 s"}};
  for (const auto& c : cases) EXPECT_EQ(ElapsedText(c.seconds, Language::kEnglish), c.text) << c.seconds;
}

// The progress line fits the terminal by display columns (a wide character
// takes two) and never reaches the last one, so it never wraps and its
// erasing leaves nothing behind; the path keeps its end, cut at whole characters.
TEST(DrevlinScanTest, ProgressLineFitsTheTerminal) {
  // 11 + 200 + 10 = 221 characters, far more than any width below. In the wide path each Chinese
  // character takes three bytes but two columns, so a cut counted in bytes would give other
  // results.
  const std::string longPath = "/home/user/" + std::string(200, 'd') + "/setup.exe";
  const std::string widePath = "/数据/" + std::string(40, 'x') + "/更新程序更新程序更新程序.exe";
  // The counted part "12 files scanned  " takes 18 columns and the last column stays free. At 27
  // the 8 columns of /a/b.exe just fit (26); at 26 only 25 may be used, which is 18 + 3 for the
  // dots + 4 for ".exe". At 40 there are 39 - 21 = 18 columns for the path's end: seven wide
  // characters and ".exe" fill them exactly. At 41 the one extra column cannot hold half a
  // character, so the line stays the same.
  const struct {
    std::string path;
    std::size_t columns;
    std::string expected;  // empty: only the checks below
  } cases[] = {
      {"/a/b.exe", 80, "12 files scanned  /a/b.exe"},
      {"/a/b.exe", 27, "12 files scanned  /a/b.exe"},  // one column to spare
      {"/a/b.exe", 26, "12 files scanned  ....exe"},
      {"/a/b.exe", 21, "12 files scanned"},  // no room for "..." and the name's end
      {longPath, 40, "12 files scanned  ...dddddddd/setup.exe"},
      {longPath, 0, ""},  // unknown: 80
      {widePath, 40, "12 files scanned  ...新程序更新程序.exe"},
      {widePath, 41, "12 files scanned  ...新程序更新程序.exe"},  // half a wide character never shows
      {longPath, 10, "12 files…"},
  };
  for (const auto& c : cases) {
    const std::string line = ProgressLine(12, c.path, c.columns, Language::kEnglish);
    // Strictly less than the width: a line reaching the last column could make the terminal wrap,
    // and erasing one line would then leave the rest standing. A width of 0 means unknown and is
    // taken as 80.
    EXPECT_LT(DisplayWidth(line), c.columns == 0 ? 80u : c.columns) << line;
    if (!c.expected.empty()) {
      EXPECT_EQ(line, c.expected) << c.columns;
    }
    // The text here is plain ASCII, so bytes equal columns. More than 70 of at most 79 shows that
    // the assumed width is really used and the path is not cut shorter than needed.
    if (c.columns == 0) {
      EXPECT_TRUE(line.size() > 70 && line.ends_with("/setup.exe")) << line;
    }
  }
}

// Every error, the parser's own included, starts with the program's name.
TEST(DrevlinScanTest, EveryErrorNamesTheProgram) {
  TempFolder home;
  const std::string folder = home.Path().string();
  // Mixes errors found while reading the arguments (options that exclude each other, an unknown
  // option, a missing value) with one that shows only once the folder is opened, since different
  // parts of the program may word them.
  const std::vector<std::vector<std::string>> lines = {
      {"--json", "--jsonl", folder}, {"--bogus", folder},     {},
      {"--list-rules", folder},      {"--jobs", "0", folder}, {(home.Path() / "missing").string()},
      {"--restore-to", folder},      {"--explain"},           {folder, folder},
  };
  for (const auto& line : lines) {
    const CommandResult run = RunScan(line, home.Path());
    // Collects the command line for the failure message, because every case runs through the same
    // lines and would otherwise look alike.
    std::string said;
    for (const auto& arg : line) said += arg + " ";
    EXPECT_EQ(run.status, 2) << said;
    // rfind with position 0 can match only at the very start, so this is a test for the prefix
    // that does not search the rest of the text.
    EXPECT_EQ(run.err.rfind("drevlin-scan: ", 0), 0u) << said << "\n" << run.err;
  }
}

TEST(DrevlinScanTest, TableShowsPercentLevelAndPath) {
  Tree tree;
  const CommandResult run = RunScan({"-q", tree.Folder()}, tree.home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("PERCENT  LEVEL"), std::string::npos) << run.out;
  // Right-aligned under the seven letters of PERCENT: five spaces and "5%" make seven, then two
  // spaces lead to the level.
  EXPECT_NE(run.out.find("     5%  low"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(tree.Folder() + "/low.exe\n"), std::string::npos);
  EXPECT_NE(run.out.find("Scanned 4 files; 2 suspicious in "), std::string::npos);
}

TEST(DrevlinScanTest, UsageErrorsAndMissingFolderExitTwo) {
  TempFolder home;
  // Inside the test's own folder, so the path is known not to exist.
  const std::string missing = (home.Path() / "no-such-folder").string();
  const CommandResult run = RunScan({missing}, home.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot list folder '" + missing + "'"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");

  const std::string file = home.Write("file.txt", std::string_view("x")).string();
  EXPECT_EQ(RunScan({file}, home.Path()).status, 2) << "a file is not a folder";
  EXPECT_EQ(RunScan({}, home.Path()).status, 2) << "the folder is required";
  EXPECT_EQ(RunScan({"--bogus", home.Path().string()}, home.Path()).status, 2);

  // The same file as above, run again for its wording: the error tells the user which mode does
  // take a single file.
  const CommandResult asFolder = RunScan({file}, home.Path());
  EXPECT_NE(asFolder.err.find("'" + file + "' is a file: use --explain to rate one file"), std::string::npos)
      << asFolder.err;

  // The help fits on one screen: every option on a line of its own, the
  // exit statuses, no lists generated by the parser.
  const CommandResult help = RunScan({"--help"}, home.Path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // Counts lines and the longest one in bytes. A last line without a newline ends at the end of
  // the text. With "ab\ncd" the first pass ends at 2, the next starts at 3 and ends at 5: two
  // lines, the widest 2.
  std::size_t lines = 0, widest = 0;
  for (std::size_t at = 0, end; at < help.out.size(); at = end + 1) {
    end = help.out.find('\n', at);
    if (end == std::string::npos) end = help.out.size();
    widest = std::max(widest, end - at);
    ++lines;
  }
  // The limits for one screen. An option added to the help has to fit into these 32 lines of at
  // most 80 characters, and its name belongs in the list below.
  EXPECT_LE(lines, 32u) << help.out;
  EXPECT_LE(widest, 80u) << help.out;
  for (const char* part : {"Usage: drevlin-scan", "Scan:", "Output:", "Quarantine:", "--explain", "--list-rules",
                           "--quarantined", "--restore", "--restore-to", "--cross-filesystems", "--jobs", "--pace",
                           "--quiet", "--json", "--jsonl", "--log", "--quarantine", "Exit status:", "130", "--allow",
                           "--note", "--allowed", "--disallow", "--show-allowed", "--exclude", "--no-lists",
                           "--archive-depth", "--archive-max-bytes", "--no-archives", "--watch", "2 s"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(help.out.find("Excludes"), std::string::npos) << help.out;
  const CommandResult version = RunScan({"--version"}, home.Path());
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("drevlin-scan "), std::string::npos);
}

TEST(DrevlinScanTest, LogIsByteForByteTheWindowsLog) {
  Tree tree;
  const CommandResult run = RunScan({"--log", "-q", tree.Folder()}, tree.home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  const fs::path log = tree.root.Path() / "tolbrin.log";
  // Read into memory at once, because the file is removed before the window's scan writes its own
  // under the same name.
  const auto fromCommand = ReadBytes(log);
  // Without this a second run that wrote nothing would leave the first log in place, and it would
  // compare equal to itself.
  fs::remove(log);

  // The window's way: the Start button's control with the log switched on.
  MemoryDialog dialog;
  dialog.SetText(IDC_SCAN_PATH, tree.Folder());
  {
    // The scan runs on a worker, so the test waits for it before reading the log. The inner block
    // also ends the control before the comparison.
    ScanControl control(dialog);
    control.OnStartScan();
    control.WaitForWorker();
  }
  EXPECT_EQ(fromCommand, ReadBytes(log));
  // Two empty logs would compare equal as well; this makes sure that there was something to
  // compare.
  EXPECT_FALSE(fromCommand.empty());
}

TEST(DrevlinScanTest, QuarantineMovesEveryListedFileAndReportsEachMove) {
  Tree tree;
  // The status stays 1 although the files have been moved away: it tells that the scan listed
  // something, not that it is still there.
  const CommandResult run = RunScan({"--json", "-q", "--quarantine", tree.Folder()}, tree.home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  const json doc = json::parse(run.out);
  ASSERT_EQ(doc["quarantine"].size(), 2u);
  // The quarantine lies directly in the HOME folder handed to the program, which is why RunScan
  // always gets a test folder for it.
  const fs::path vault = tree.home.Path() / "Virus-Quarantine";
  for (const json& move : doc["quarantine"]) {
    EXPECT_TRUE(move["moved"].get<bool>()) << move.dump();
    // Checked file by file with the path the report names: the source must be gone and the
    // destination must lie directly in the quarantine folder, not in a subfolder of it.
    EXPECT_FALSE(fs::exists(move["path"].get<std::string>()));
    EXPECT_EQ(fs::path(move["destination"].get<std::string>()).parent_path(), vault);
  }
  EXPECT_TRUE(fs::exists(vault / "drop.exe"));
  EXPECT_TRUE(fs::exists(vault / "low.exe"));
  EXPECT_TRUE(fs::exists(tree.root.Path() / "notes.txt")) << "unlisted files stay";
}

// The members of a zip are quarantined as the zip: named once, counted as
// one file, listed with its members, and given back whole.
TEST(DrevlinScanTest, AnArchiveIsQuarantinedListedAndRestoredAsOneFile) {
  TempFolder root, home;
  // Two members with different ratings, the higher one first. The checks on percentage and rules
  // further down rely on that difference to tell whose values the archive takes.
  const auto zipBytes = testing::WriteArchive(
      testing::ArchiveForm::kZip,
      {{"a.exe", PeImageBuilder::Dropper().Build()}, {"bin/b.exe", PeImageBuilder::Typical().Build()}});
  const std::string zip = root.Write("Downloads/setup.zip", zipBytes).string();
  root.Write("low.exe", PeImageBuilder::Typical().Build());
  const std::string vault = (home.Path() / "Virus-Quarantine").string();

  CommandResult run = RunScan({"-q", "--quarantine", root.Path().string()}, home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  const std::string moved = "quarantined: " + zip + " -> " + vault + "/setup.zip\n";
  EXPECT_NE(run.out.find(moved), std::string::npos) << run.out;
  // The first place of the whole line must also be the last place of its beginning. A second line
  // for the same zip, even with another destination, would move the right side and fail the test.
  EXPECT_EQ(run.out.find(moved), run.out.rfind("quarantined: " + zip)) << "named once\n" << run.out;
  // Two files although three findings were listed: both members count as the one zip, and low.exe
  // is the other file.
  EXPECT_NE(run.out.find("Quarantined 2 file(s).\n"), std::string::npos) << run.out;

  run = RunScan({"--quarantined", "--json"}, home.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const json listed = json::parse(run.out);
  // Stays null unless an entry stored under this name is found, which the is_object assertion then
  // catches. The loop keeps the test free of any order in the list.
  json archive;
  for (const json& held : listed["held"]) {
    if (held["stored"] == "setup.zip") archive = held;
  }
  ASSERT_TRUE(archive.is_object()) << run.out;
  EXPECT_EQ(archive["path"], zip);
  ASSERT_EQ(archive["members"].size(), 2u) << archive.dump();
  EXPECT_EQ(archive["members"][0]["member"], "a.exe");
  EXPECT_EQ(archive["members"][1]["member"], "bin/b.exe");
  // The archive takes the percentage and the rules of its highest-rated member. The next check,
  // that the first member's percentage is above the second's, shows this is not a value both
  // happen to share.
  EXPECT_EQ(archive["percent"], archive["members"][0]["percent"]);
  EXPECT_GT(archive["members"][0]["percent"].get<int>(), archive["members"][1]["percent"].get<int>());
  EXPECT_EQ(archive["rules"], archive["members"][0]["rules"]);
  // The field for members left out of the record is absent when, as here, the record names them
  // all.
  EXPECT_FALSE(archive.contains("members_left_out"));
  run = RunScan({"--quarantined"}, home.Path());
  EXPECT_NE(run.out.find("  setup.zip -> " + zip + " (2 members listed)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  low.exe -> " + root.Path().string() + "/low.exe\n"), std::string::npos) << run.out;

  run = RunScan({"--restore", "setup.zip"}, home.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The whole zip comes back with the bytes it had, so neither the move nor the rating of its
  // members changed the file.
  EXPECT_EQ(ReadBytes(zip), zipBytes);

  // Quarantined again: the JSON report names it once too.
  run = RunScan({"--json", "-q", "--quarantine", root.Path().string()}, home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  const json doc = json::parse(run.out);
  // low.exe is still in the quarantine from the first run, so only the zip is left in the tree:
  // two findings, one per member, but a single move.
  ASSERT_EQ(doc["findings"].size(), 2u);
  ASSERT_EQ(doc["quarantine"].size(), 1u);
  EXPECT_EQ(doc["quarantine"][0]["path"], zip);
  // The restore freed the name, so the zip is stored under the same name as the first time.
  EXPECT_EQ(doc["quarantine"][0]["destination"], vault + "/setup.zip");
}

TEST(DrevlinScanTest, PathThatIsNotUtf8CarriesItsExactBytes) {
  TempFolder root, home;
  // The bytes FF and FE occur nowhere in valid UTF-8, yet Linux allows them in a file name. JSON
  // text cannot carry them, hence the second field with the numbers.
  const std::string name = "bad\xff\xfe.exe";
  root.Write(name, PeImageBuilder::Typical().Build());
  const CommandResult run = RunScan({"--json", "-q", root.Path().string()}, home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  // Copied, not bound as a reference: the parsed document is a temporary that is gone at the end
  // of this line.
  const json finding = json::parse(run.out)["findings"][0];
  std::string exact;
  for (const json& b : finding["path_bytes"]) exact.push_back(static_cast<char>(b.get<int>()));
  EXPECT_EQ(exact, root.Path().string() + "/" + name);
  // In the readable field each bad byte becomes U+FFFD, whose UTF-8 form is EF BF BD. Two bad
  // bytes give two of them, and the rest of the name stays.
  EXPECT_EQ(finding["path"], root.Path().string() + "/bad\xEF\xBF\xBD\xEF\xBF\xBD.exe");
}

// The points of a finding's "rules", which must add up to the total that
// gives its percentage.
int RulePoints(const json& finding) {
  // Points may be negative: V2 lowers the total. The plain sum therefore gives the net result, for
  // low.exe 5 + 3 + 2 + 3 = 13.
  int sum = 0;
  for (const json& hit : finding["rules"]) sum += hit["points"].get<int>();
  return sum;
}

TEST(DrevlinScanTest, JsonNamesTheRulesThatFiredInOrderWithTheDivisor) {
  TempFolder root, home;
  root.Write("low.exe", PeImageBuilder::Typical().Build());
  root.Write("drop.exe", PeImageBuilder::Dropper().Build());
  // Hidden and read-only keep it listed with version information, so V2's
  // division shows up among the hits.
  const fs::path named =
      root.Write(".named.exe", PeImageBuilder::Dropper().VersionInfo(0x0409, 0x04B0, u"Contoso Ltd").Build());
  fs::permissions(named, fs::perms::owner_read | fs::perms::group_read);
  const CommandResult run = RunScan({"--json", "-q", root.Path().string()}, home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  const json findings = json::parse(run.out)["findings"];
  ASSERT_EQ(findings.size(), 3u) << run.out;

  // Sorted by percentage with the highest first, the weakest image comes last of the three.
  const json& low = findings[2];
  ASSERT_EQ(low["path"], root.Path().string() + "/low.exe");
  // Compared as parsed JSON, so the order of the fields inside a hit does not matter while the
  // order of the hits does. Only the S9 hit carries a section, since the other three do not belong
  // to one.
  EXPECT_EQ(low["rules"], json::parse(R"([{"rule": "H11", "points": 5},
                                           {"rule": "S9", "section": 1, "points": 3},
                                           {"rule": "C6", "points": 2},
                                           {"rule": "V1", "points": 3}])"));
  EXPECT_EQ(low["divisor"], 45);
  EXPECT_EQ(RulePoints(low), 13);

  for (const json& finding : findings) {
    SCOPED_TRACE(finding.dump());
    // The percentage is points x 100 / (5 x divisor), cut to a whole number. For low.exe that is
    // 1300 / 225 = 5.77, so 5. Multiplying before dividing matters in whole numbers: 13 / 225
    // alone would be 0.
    EXPECT_EQ(RulePoints(finding) * 100 / (5 * finding["divisor"].get<int>()), finding["percent"].get<int>());
  }
  // The two dropper images are not expected in a fixed order, so the one with version information
  // is found by its company.
  const json& withVersion = findings[0]["company"] == "Contoso Ltd" ? findings[0] : findings[1];
  ASSERT_EQ(withVersion["company"], "Contoso Ltd");
  // V2 comes after the other hits and takes points away, so the listed points still add up to the
  // total behind the percentage.
  EXPECT_EQ(withVersion["rules"].back()["rule"], "V2");
  EXPECT_LT(withVersion["rules"].back()["points"].get<int>(), 0);
}

// 300 sections, 296 of them zero headers: past the first 256 hits each
// rule's hits on further sections fold into one, which the JSON and the
// explanation say, and the closing rules still follow.
TEST(DrevlinScanTest, HitsOnManySectionsFoldIntoOnePerRule) {
  TempFolder root, home;
  const std::string many = root.Write("many.exe", PeImageBuilder::Typical().NumberOfSections(300).Build()).string();
  const CommandResult run = RunScan({"--json", "-q", root.Path().string()}, home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  const json finding = json::parse(run.out)["findings"][0];
  const json& rules = finding["rules"];
  // 256 single hits, then one folded hit for each of four rules, then C6 and V1, which concern the
  // whole file: 262 entries in all.
  ASSERT_EQ(rules.size(), 256u + 4 + 2) << rules.dump();
  // A folded hit gives its first section, how many sections it stands for and their points
  // together: 233 x 5 = 1165. In this one and in the S4 hit below, first section and count add up
  // to 300 (67 + 233 and 68 + 232), the number of sections in the image.
  EXPECT_EQ(rules[256], json::parse(R"({"rule": "S6", "section": 67, "sections": 233, "points": 1165})"));
  EXPECT_EQ(rules[259], json::parse(R"({"rule": "S4", "section": 68, "sections": 232, "points": 1160})"));
  EXPECT_EQ(rules[260], json::parse(R"({"rule": "C6", "points": 2})"));
  EXPECT_EQ(rules[261], json::parse(R"({"rule": "V1", "points": 3})"));
  // Folding must lose no points: the sum over the entries still gives the reported percentage.
  EXPECT_EQ(RulePoints(finding) * 100 / (5 * finding["divisor"].get<int>()), finding["percent"].get<int>());

  const CommandResult explained = RunScan({"--explain", many}, home.Path());
  // The explanation prints the folded hit with its count of sections in the place where a single
  // hit names its section.
  EXPECT_NE(explained.out.find("S6   +1165  233 sections a section with no raw data pointer"), std::string::npos)
      << explained.out;
  EXPECT_NE(explained.out.find("C6   +2"), std::string::npos) << explained.out;
}

TEST(DrevlinScanTest, ExplainShowsEachFilesOutcomeAndRules) {
  TempFolder folder, home;
  const std::string listed = folder.Write("low.exe", PeImageBuilder::Typical().Build()).string();
  // Long enough to be looked at, but it does not start with the signature of an executable, which
  // is the reason the explanation has to give.
  const std::string text = folder.Write("notes.txt", std::string(2048, 'x')).string();
  // The same image as low.exe with version information added. That brings in V2, which lowers the
  // total, and from 5 percent it takes little to fall below the border.
  const std::string below =
      folder.Write("signed.exe", PeImageBuilder::Typical().VersionInfo(0x0409, 0x04B0, std::nullopt).Build())
          .string();
  const std::string missing = (folder.Path() / "gone.exe").string();

  // One command line and what it must give. `out` lists pieces looked up one after the other, so
  // it states an order without fixing the lines in between.
  struct Case {
    std::vector<std::string> files;
    int status;
    std::vector<std::string> out;  // in this order
    std::string err;               // empty: nothing on standard error
  };
  // The exit status follows the most serious outcome: 0 when no file is listed, 1 when one is, 2
  // when one cannot be rated. In the first row 13 x 100 / (5 x 45) is 5.77 and is shown as 5.
  const Case cases[] = {
      {{listed},
       1,
       {listed, "outcome: listed, low", "H11  +5", "S9   +3     section 1", "C6   +2", "V1   +3",
        "total: 13 points; divisor 45; percent 13 x 100 / (5 x 45) = 5 %"},
       ""},
      {{text}, 0, {text, "outcome: not listed: " + std::string(OutcomeText(RatingOutcome::kNoMzSignature, Language::kEnglish))}, ""},
      {{below}, 0, {below, "outcome: not listed: below 5 %", "V2", "total: "}, ""},
      {{missing}, 2, {missing, std::string(OutcomeText(RatingOutcome::kCannotOpen, Language::kEnglish))},
       "'" + missing + "' as a file: it does not exist"},
      {{folder.Path().string()}, 2, {}, "'" + folder.Path().string() + "'"},
      // An error outranks a listed file; every file is still explained, in order.
      {{missing, listed}, 2, {missing, listed, "listed, low"}, "'" + missing + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.front());
    std::vector<std::string> args{"--explain"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const CommandResult run = RunScan(args, home.Path());
    EXPECT_EQ(run.status, c.status) << run.err;
    // Each search starts where the last piece was found, so a piece that stands too early is not
    // found. The assertion ends the test on a miss, because the following searches would have no
    // valid starting point.
    std::size_t at = 0;
    for (const std::string& part : c.out) {
      at = run.out.find(part, at);
      ASSERT_NE(at, std::string::npos) << "'" << part << "' missing or out of order in:\n" << run.out;
    }
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
  }
}

TEST(DrevlinScanTest, ListRulesNamesEveryRuleOnce) {
  TempFolder home;
  const CommandResult run = RunScan({"--list-rules"}, home.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Counts the lines that begin with each word. A rule printed twice shows as 2, and one that is
  // missing as 0, since looking it up creates an empty count.
  std::map<std::string, int> named;
  std::size_t start = 0;
  while (start < run.out.size()) {
    const std::size_t end = run.out.find('\n', start);
    // When the last line has no newline, `end` is the largest possible value and substr simply
    // takes the rest of the text.
    const std::string line = run.out.substr(start, end - start);
    named[line.substr(0, line.find(' '))]++;
    // Needed for a last line without a newline: adding 1 to npos wraps to 0, and the loop would
    // start over from the first line.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<std::string> expected;
  // Written out by number, so the test holds its own idea of the rule set: 19 + 10 + 6 + 2 = 37
  // names. A new rule has to be added here too.
  for (int i = 1; i <= 19; ++i) expected.push_back("H" + std::to_string(i));
  for (int i = 1; i <= 10; ++i) expected.push_back("S" + std::to_string(i));
  for (int i = 1; i <= 6; ++i) expected.push_back("C" + std::to_string(i));
  expected.insert(expected.end(), {"V1", "V2"});
  for (const std::string& rule : expected) EXPECT_EQ(named[rule], 1) << rule << " in:\n" << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(DrevlinScanTest, MisusedModesExitTwoWithoutRunning) {
  TempFolder folder, home;
  const std::string file = folder.Write("low.exe", PeImageBuilder::Typical().Build()).string();
  const std::string dir = folder.Path().string();
  // Each line is wrong only by the combination of mode, options and files; taken alone, the
  // options are ones the program knows.
  const std::vector<std::string> cases[] = {
      {dir, dir},                       // a scan takes one folder
      {"--explain"},                    // and --explain at least one file
      {"--list-rules", dir},            // --list-rules takes none
      {"--list-rules", "--explain", file},
      {"--explain", "--json", file},    // scan options do not mix with the other modes
      {"--list-rules", "--log"},
      {"--explain", "--quarantine", file},
  };
  for (const auto& args : cases) {
    const CommandResult run = RunScan(args, home.Path());
    std::string line;
    for (const auto& a : args) line += a + " ";
    EXPECT_EQ(run.status, 2) << line;
    // A refused line must be refused as a whole: nothing on standard output, the reason on
    // standard error.
    EXPECT_EQ(run.out, "") << line;
    EXPECT_NE(run.err, "") << line;
  }
  EXPECT_TRUE(fs::exists(file)) << "nothing was quarantined";
  // The case that joins --explain and --quarantine would have made this folder if the quarantine
  // had run.
  EXPECT_FALSE(fs::exists(home.Path() / "Virus-Quarantine"));
}

TEST(TerminalTextTest, CutsByColumns) {
  EXPECT_EQ(FitToWidth("short", 10), "short");
  // The ellipsis takes one of the five columns, so four letters remain. In the next line two
  // Chinese characters take four columns and the ellipsis the fifth.
  EXPECT_EQ(FitToWidth("abcdefghij", 5), "abcd…");
  EXPECT_EQ(FitToWidth("病毒病毒病毒", 5), "病毒…");
  EXPECT_EQ(DisplayWidth(FitToWidth("病毒病毒病毒", 5)), 5u);
}

// A file and a company named to steer the terminal are shown escaped, and a
// company wider than its column is cut, keeping the gap before the path.
TEST(DrevlinScanTest, TableEscapesNamesAndCutsLongCompanies) {
  TempFolder root, home;
  // On a terminal the carriage return and the sequence after it would wipe out the line just
  // printed. The brackets are there to stay as they are, since they steer nothing.
  const std::string name = "evil[1](2).scr\r\x1b[2K";
  root.Write(name, PeImageBuilder::Dropper()
                       .VersionInfo(0x409, 0x4b0, u"\x1b[2JA Company Name Far Wider Than Its Column Of Forty")
                       .Build());
  const CommandResult run = RunScan({"-q", root.Path().string()}, home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << run.out;
  // The cut is made on the escaped text: four visible characters stand for the escape byte and
  // count towards the 40 columns. Cutting first and escaping afterwards would push the path to the
  // right.
  const std::string company = FitToWidth("\\x1B[2JA Company Name Far Wider Than Its Column Of Forty", 40);
  EXPECT_NE(run.out.find(company + "  " + root.Path().string() + "/evil[1](2).scr\\x0D\\x1B[2K\n"), std::string::npos)
      << run.out;

  // JSON keeps the exact bytes.
  const json doc = json::parse(RunScan({"--json", "-q", root.Path().string()}, home.Path()).out);
  // Control characters are valid UTF-8, so the ordinary path field can hold this name exactly and
  // no list of bytes is needed.
  EXPECT_EQ(doc["findings"][0]["path"], root.Path().string() + "/" + name);
}

// One name holding each kind of escape, through every output that shows a
// name: each escape in the one style, nothing raw on any line; the JSON
// keeps the exact bytes.
TEST(DrevlinScanTest, EveryOutputShowsANameEscapedInOneStyle) {
  TempFolder home;
  // In order: the escape byte, DEL, the control character U+009B in its two-byte form, the
  // right-to-left override U+202E, a byte that is no UTF-8, and a backslash.
  const std::string name = "e\x1b\x7f\xc2\x9b\xe2\x80\xae\xff\\.exe";
  const std::string shown = "e\\x1B\\x7F\\u009B\\u202E\\xFF\\\\.exe";
  const fs::path tree = home.Path() / "tree";
  const std::string file = home.Write("tree/" + name, PeImageBuilder::Dropper().Build()).string();
  const std::string shownFile = tree.string() + "/" + shown;
  const std::string vault = (home.Path() / "Virus-Quarantine").string();
  // Looks for the raw forms of all the escaped kinds except the backslash, which rightly appears
  // in the output as part of the escapes.
  const auto noneRaw = [](const std::string& text) {
    for (const char* raw : {"\x1b", "\x7f", "\xc2\x9b", "\xe2\x80\xae", "\xff"}) {
      if (text.find(raw) != std::string::npos) return false;
    }
    return true;
  };
  struct Case {
    const char* output;
    std::vector<std::string> args;
    std::string expected;  // a line of standard output or error
  };
  // The order of these rows matters, since all run on the same home: the file is scanned and
  // explained in place, then moved, listed, restored, and at last asked for again when the
  // quarantine no longer holds it.
  const Case cases[] = {
      {"scan table", {"-q", tree.string()}, "  " + shownFile + "\n"},
      {"--explain", {"--explain", file}, shownFile + "\n"},
      {"error line", {"--explain", file + "-gone"}, "cannot open '" + shownFile + "-gone' as a file"},
      {"--quarantine", {"-q", "--quarantine", tree.string()},
       "quarantined: " + shownFile + " -> " + vault + "/" + shown + "\n"},
      {"--quarantined", {"--quarantined"}, "  " + shown + " -> " + shownFile + "\n"},
      {"--restore", {"--restore", name}, "restored: " + shown + " -> " + shownFile + "\n"},
      {"--restore error", {"--restore", name}, "NOT restored: " + shown + " ("},
  };
  for (const Case& c : cases) {
    const CommandResult run = RunScan(c.args, home.Path());
    // Some of the lines belong to standard output and others to standard error, so both are
    // searched together.
    EXPECT_NE((run.out + run.err).find(c.expected), std::string::npos) << c.output << "\n" << run.out << run.err;
    EXPECT_TRUE(noneRaw(run.out + run.err)) << c.output << "\n" << run.out << run.err;
  }

  // JSON keeps the exact bytes.
  const json doc = json::parse(RunScan({"--json", "-q", tree.string()}, home.Path()).out);
  std::string exact;
  for (const json& b : doc["findings"][0]["path_bytes"]) exact.push_back(static_cast<char>(b.get<int>()));
  EXPECT_EQ(exact, file);
}

// Ctrl-C stops the walk; what was found is printed, marked, with status 130.
TEST(DrevlinScanTest, InterruptedScanIsMarkedAndExits130) {
  TempFolder root, home;
  const auto image = PeImageBuilder::Typical().Build();
  // Enough files, all of them listed images, that a scan slowed by --pace on two threads is still
  // going when the signal arrives.
  for (int i = 0; i < 400; ++i) root.Write("f" + std::to_string(i) + ".exe", image);

  // Two rating threads: the files they take ahead of the walk (two batches
  // each) stay well below the tree's, whatever the machine's core count, so
  // a stop always leaves some unwalked.
  const CommandResult table = RunScan({"-q", "--pace", "--jobs", "2", root.Path().string()}, home.Path(), true);
  EXPECT_EQ(table.status, 130) << table.err;
  EXPECT_NE(table.out.find("Interrupted"), std::string::npos) << table.out;

  const CommandResult run =
      RunScan({"--json", "-q", "--pace", "--jobs", "2", root.Path().string()}, home.Path(), true);
  EXPECT_EQ(run.status, 130) << run.err;
  const json doc = json::parse(run.out);
  EXPECT_EQ(doc["interrupted"], true);
  // Fewer than were written proves that the signal ended the walk early; a scan that had finished
  // first would have counted 400.
  EXPECT_LT(doc["scanned"].get<int>(), 400);
  // The list and its count must agree even for a scan that was cut short.
  EXPECT_EQ(doc["findings"].size(), doc["suspicious"].get<std::size_t>());

  // A run left alone says so explicitly: the field is there with false, not just missing.
  const json whole = json::parse(RunScan({"--json", "-q", root.Path().string()}, home.Path()).out);
  EXPECT_EQ(whole["interrupted"], false);
}

TEST(DrevlinScanTest, AFolderNamedLikeAnOptionGoesAfterTheSeparator) {
  TempFolder root, home;
  root.Write("-x/a.txt", std::string_view("plain"));
  // The hint repeats the options in use, so it does what was meant.
  const std::pair<std::vector<std::string>, std::string> hints[] = {
      {{"-x"}, "If -x is a FOLDER or FILE, put it after --: drevlin-scan -- -x\n"},
      {{"--json", "-x"}, "If -x is a FOLDER or FILE, put it after --: drevlin-scan --json -- -x\n"},
      {{"--restore", "-dash.exe"}, "If -dash.exe is a stored NAME, put it after --: drevlin-scan --restore -- -dash.exe\n"},
      {{"--restore", "a.exe", "-b\x1b.exe", "--", "-c.exe"},
       "If -b\\x1B.exe is a stored NAME, put it after --: drevlin-scan --restore a.exe -- -b\\x1B.exe -c.exe\n"},
      {{"--explain", "-x.exe"}, "If -x.exe is a FILE, put it after --: drevlin-scan --explain -- -x.exe\n"},
  };
  for (const auto& [args, hint] : hints) {
    const CommandResult wrong = RunScan(args, home.Path());
    EXPECT_EQ(wrong.status, 2);
    // The hint has to be the last thing said, so the text before it is free to change.
    EXPECT_TRUE(wrong.err.ends_with(hint)) << wrong.err;
    EXPECT_EQ(wrong.err.find('\x1b'), std::string::npos) << wrong.err;
  }
  // Relative to the working folder: run from inside `root`.
  const CommandResult right = RunScan({"--", (root.Path() / "-x").string()}, home.Path());
  EXPECT_EQ(right.status, 0) << right.err;
  EXPECT_EQ(right.out.rfind("Scanned 1 files; 0 suspicious in ", 0), 0u) << right.out;
}

// The whole round trip on awkward names: scan, quarantine, list, restore;
// every file ends back bit for bit with its mode, and the quarantine folder
// inside the scanned tree is never scanned.
TEST(DrevlinScanTest, QuarantineListAndRestoreRoundTripAwkwardNames) {
  TempFolder home;
  const fs::path root = home.Path() / "tree";
  // Bytes that are no UTF-8, a newline, and a name of 251 + 4 = 255 bytes, the longest Linux
  // allows on its usual file systems. Nothing can be appended to the last one, so a store that
  // adds a suffix to a name would fail on it. The plain name is there for comparison.
  const std::vector<std::string> names = {"bad\xff\xfe.exe", "two\nlines.exe", std::string(251, 'L') + ".exe",
                                          "plain.exe"};
  std::map<std::string, std::vector<std::uint8_t>> content;
  std::map<std::string, fs::perms> modes;
  int i = 0;
  for (const std::string& name : names) {
    const auto bytes = PeImageBuilder::Dropper().Build();
    // Each file gets a folder of its own, so the restore has to bring it back to the right place
    // and not merely under the right name.
    const fs::path path = home.Write("tree/d" + std::to_string(i) + "/" + name, bytes);
    // The two modes take turns and differ from what a newly made file usually gets, so a restore
    // that forgets the mode would show.
    fs::permissions(path, i % 2 ? fs::perms(0751) : fs::perms(0640));
    content[path.string()] = bytes;
    modes[path.string()] = fs::status(path).permissions();
    ++i;
  }
  // Scanning the home folder, which holds the quarantine folder.
  CommandResult run = RunScan({"--json", "-q", "--quarantine", home.Path().string()}, home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  json doc = json::parse(run.out);
  ASSERT_EQ(doc["quarantine"].size(), names.size()) << run.out;
  for (const json& move : doc["quarantine"]) EXPECT_TRUE(move["moved"].get<bool>()) << move.dump();
  for (const auto& [path, bytes] : content) EXPECT_FALSE(fs::exists(path));

  // A second scan does not see the quarantined files.
  run = RunScan({"--json", "-q", "--quarantine", home.Path().string()}, home.Path());
  // Status 0 means that nothing was listed: the files now lie in the quarantine inside the scanned
  // folder, and the scan did not enter it.
  EXPECT_EQ(run.status, 0) << run.out;

  run = RunScan({"--quarantined", "--json"}, home.Path());
  ASSERT_EQ(run.status, 0) << run.err;
  const json held = json::parse(run.out)["held"];
  ASSERT_EQ(held.size(), names.size());
  // The stored names as exact bytes: from the list of numbers where there is one, else from the
  // text. They are handed back to --restore below, where a name with replacement characters would
  // match nothing.
  std::vector<std::string> stored;
  for (const json& item : held) {
    std::string exact;
    if (item.contains("stored_bytes")) {
      for (const json& b : item["stored_bytes"]) exact.push_back(static_cast<char>(b.get<int>()));
    } else {
      exact = item["stored"].get<std::string>();
    }
    stored.push_back(exact);
    EXPECT_GT(item["percent"].get<int>(), 5);
    // A SHA-256 has 32 bytes, written as two hexadecimal digits each.
    EXPECT_EQ(item["sha256"].get<std::string>().size(), 64u);
  }
  const CommandResult table = RunScan({"--quarantined"}, home.Path());
  // The newline is shown escaped, so one entry stays one line and a name cannot pass for an entry
  // of its own.
  EXPECT_NE(table.out.find("two\\x0Alines.exe"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("bad\\xFF\\xFE.exe"), std::string::npos) << table.out;

  std::vector<std::string> args{"--restore"};
  // All names go into a single command, which is also how the program must cope with several
  // restores in one run.
  args.insert(args.end(), stored.begin(), stored.end());
  run = RunScan(args, home.Path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (const auto& [path, bytes] : content) {
    // Checked against what was written at the start, not against the quarantined copy, so an error
    // in either direction would be seen.
    EXPECT_EQ(ReadBytes(path), bytes) << path;
    EXPECT_EQ(fs::status(path).permissions(), modes[path]) << path;
  }
  run = RunScan({"--quarantined"}, home.Path());
  EXPECT_NE(run.out.find("0 file(s)"), std::string::npos) << run.out;

  // Restoring again: nothing of that name is held.
  run = RunScan({"--restore", stored.front()}, home.Path());
  // The records went away with the first restore, so the name is unknown now and the run counts as
  // failed.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("NOT restored"), std::string::npos) << run.out;
}

// Into a folder --restore-to names that has the name already: that folder
// is blamed, and the option just used is not suggested. The quarantine
// folder itself is refused as the target.
TEST(DrevlinScanTest, RestoreToAChosenFolder) {
  TempFolder home;
  home.Write("tree/a.exe", PeImageBuilder::Dropper().Build());
  ASSERT_EQ(RunScan({"-q", "--quarantine", (home.Path() / "tree").string()}, home.Path()).status, 1);
  const fs::path vault = home.Path() / "Virus-Quarantine";
  ASSERT_TRUE(fs::exists(vault / "a.exe"));

  // Restoring into the quarantine would leave the file there without making it the user's again.
  // The refusal comes before anything is touched: the stored file is still in its place
  // afterwards.
  CommandResult run = RunScan({"--restore", "--restore-to", vault.string(), "a.exe"}, home.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "drevlin-scan: --restore-to names the quarantine folder itself: choose another folder\n");
  EXPECT_TRUE(fs::exists(vault / "a.exe"));

  // A different file under the same name stands in the way; it must be neither overwritten nor
  // taken for the restored one.
  home.Write("else/a.exe", "another");
  run = RunScan({"--restore", "--restore-to", (home.Path() / "else").string(), "a.exe"}, home.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("(the chosen folder already has a file of that name; it is not overwritten)"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(fs::exists(vault / "a.exe"));
}

// --delete: a line per name, the file gone for good, a gone record dropped,
// exit 2 when any name fails; the folder a file came from swapped for a
// link refuses its restore and points to --restore-to.
TEST(DrevlinScanTest, DeleteSaysEachNameAndARestoreIntoASwappedFolderIsRefused) {
  TempFolder home;
  for (const char* name : {"a.exe", "b.exe", "c.exe"}) home.Write(std::string("tree/") + name, PeImageBuilder::Dropper().Build());
  ASSERT_EQ(RunScan({"-q", "--quarantine", (home.Path() / "tree").string()}, home.Path()).status, 1);
  // Removing the stored file by hand leaves only its record. --delete has nothing to erase then,
  // but it still drops the record and reports success.
  fs::remove(home.Path() / "Virus-Quarantine" / "b.exe");
  CommandResult run = RunScan({"--delete", "a.exe", "b.exe", "nope.exe"}, home.Path());
  EXPECT_EQ(run.status, 2);
  // One line per name in the order they were given. The name that is not held does not keep the
  // other two from being deleted.
  EXPECT_EQ(run.out,
            "deleted: a.exe\ndeleted: b.exe\nNOT deleted: nope.exe (the quarantine holds no file stored as this "
            "name)\n");
  EXPECT_FALSE(fs::exists(home.Path() / "Virus-Quarantine" / "a.exe"));
  // After -- the name may begin with a dash. The command is accepted and fails only because
  // nothing is stored under that name.
  EXPECT_EQ(RunScan({"--delete", "--", "-x"}, home.Path()).status, 2);

  // The original folder moves aside and a link takes its name, so the recorded path of c.exe now
  // leads into `elsewhere`. Restoring through it would place the file in a folder it never came
  // from.
  fs::rename(home.Path() / "tree", home.Path() / "tree.old");
  TempFolder elsewhere;
  fs::create_directory_symlink(elsewhere.Path(), home.Path() / "tree");
  run = RunScan({"--restore", "c.exe"}, home.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("NOT restored: c.exe"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("--restore-to DIR"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
  // Of the three records only c.exe is left: the other two were deleted, and the refused restore
  // kept its own.
  run = RunScan({"--quarantined"}, home.Path());
  EXPECT_NE(run.out.find("1 file(s)"), std::string::npos) << run.out;
}

// The cast is needed where char is signed: a byte such as 0xE6 would be negative there, smaller
// than 0x80, and would pass for ASCII.
bool AllAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Every kind of failure and every note has its English wording; the values
// stand where the wording puts them.
TEST(ErrorTextsTest, EveryErrorAndNoteKindIsWordedInEnglish) {
  // Walks the kinds by number, from 1 here and from 0 for the notes below. The constants naming
  // the last kind must therefore follow the enumerations, or kinds added behind them would go
  // unchecked.
  for (int k = 1; k <= static_cast<int>(kLastErrorKind); ++k) {
    const auto kind = static_cast<ErrorKind>(k);
    const std::string text = ErrorText(Error::Of(kind, Operation::kMove, "/q/a.exe"), Language::kEnglish);
    EXPECT_FALSE(ErrorKindText(kind, Language::kEnglish).empty()) << k;
    EXPECT_TRUE(AllAscii(text)) << k << ": " << text;
    // Whatever the kind, the path belongs in the message; without it a user could not tell which
    // file failed.
    EXPECT_NE(text.find("/q/a.exe"), std::string::npos) << k << ": " << text;
  }
  for (int k = 0; k <= static_cast<int>(kLastNoteKind); ++k) {
    // Filled with a value for every place a wording may have, so that an opening brace left in the
    // text shows a placeholder that was not replaced.
    const QuarantineNote note{static_cast<NoteKind>(k), 7, "a.exe", "/home/u/a.exe",
                              Error::System(std::make_error_code(std::errc::permission_denied))};
    const std::string text = NoteText(note, Language::kEnglish);
    EXPECT_TRUE(AllAscii(text)) << k << ": " << text;
    EXPECT_EQ(text.find('{'), std::string::npos) << k << ": " << text;
    EXPECT_TRUE(text.ends_with(": Permission denied")) << k << ": " << text;
  }
  EXPECT_EQ(ErrorText(Error::System(std::make_error_code(std::errc::permission_denied), Operation::kOpen, "/x"),
                      Language::kEnglish),
            "cannot open /x: Permission denied");
  // A file another program holds is said as in use, not as a busy device.
  const std::error_code busy = std::make_error_code(std::errc::device_or_resource_busy);
  EXPECT_EQ(ErrorText(Error::System(busy, Operation::kMove, "/x"), Language::kEnglish),
            "cannot move /x: the file is in use by another program (" + busy.message() + ")");
}

// The quarantine's part of the report: each file moved or failed, then one
// line of totals; files Ctrl-C left untried are only counted.
TEST(ScanReportTest, QuarantineEndsWithItsTotals) {
  // The three outcomes a move can have: done, failed with a reason, and kStopped for a file that
  // an interruption left untried.
  const QuarantineMove moved{"/t/a.exe", "/q/a.exe", true, {}};
  const QuarantineMove failed{"/t/b.exe", {}, false, Error::Of(ErrorKind::kNotRegularFile)};
  const QuarantineMove untried{"/t/c.exe", {}, false, Error::Of(ErrorKind::kStopped)};
  const std::string movedLine = "quarantined: /t/a.exe -> /q/a.exe\n";
  const std::string failedLine = "NOT quarantined: /t/b.exe (it is no longer a regular file)\n";
  // The first row has a quarantine that moved nothing, and the totals line is still printed. The
  // presence of a kStopped move is what turns the last row's totals into the interrupted form.
  const struct {
    std::vector<QuarantineMove> moves;
    std::string lines;
  } cases[] = {
      {{}, "Quarantined 0 file(s).\n"},
      {{moved, moved}, movedLine + movedLine + "Quarantined 2 file(s).\n"},
      {{moved, failed}, movedLine + failedLine + "Quarantined 1 file(s); 1 could not be quarantined.\n"},
      {{moved, failed, untried, untried},
       movedLine + failedLine +
           "Quarantine interrupted: 1 file(s) quarantined, 1 failed, 2 not tried (they stay where they are).\n"},
  };
  for (const auto& c : cases) {
    ScanReport report;
    report.scanned = 4;
    report.quarantine = c.moves;
    // The totals line of the scan carries no time here, because the report was filled by hand and
    // has none set.
    EXPECT_EQ(FormatTable(report, Language::kEnglish), "Scanned 4 files; 0 suspicious.\n" + c.lines);
  }

  // A restore Ctrl-C stopped counts its untried names the same way.
  RestoreRun restore;
  // The flag selects the interrupted wording; the results give the numbers: one restored, one
  // failed, two untried. The untried names get no line of their own.
  restore.interrupted = true;
  restore.results = {{"a.exe", "/t/a.exe", true, {}},
                     {"b.exe", "/t/b.exe", false, Error::System(std::make_error_code(std::errc::file_exists))},
                     {"c.exe", {}, false, Error::Of(ErrorKind::kStopped)},
                     {"d.exe", {}, false, Error::Of(ErrorKind::kStopped)}};
  EXPECT_EQ(FormatRestore(restore, Language::kEnglish),
            "restored: a.exe -> /t/a.exe\n"
            "NOT restored: b.exe -> /t/b.exe (something is there now and is not overwritten (--restore-to DIR puts "
            "the file elsewhere))\n"
            "Restore interrupted: 1 file(s) restored, 1 failed, 2 not tried.\n");
}

// The failures the windows say in Chinese, the terminal says in English:
// a quarantine folder others may write to, a damaged manifest line, a name
// the quarantine does not hold.
TEST(DrevlinScanTest, QuarantineFailuresAreSaidInEnglish) {
  Tree tree;
  const fs::path vault = tree.home.Path() / "Virus-Quarantine";
  fs::create_directory(vault);
  // A line that is no manifest entry, with a file mode that is acceptable. The first run stops at
  // the folder's mode; only after that is put right does the second run get to the damaged line.
  std::ofstream(vault / "manifest.jsonl") << "not json\n";
  ::chmod((vault / "manifest.jsonl").c_str(), 0600);
  ::chmod(vault.c_str(), 0777);
  CommandResult run = RunScan({"--json", "-q", "--quarantine", tree.Folder()}, tree.home.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("nothing quarantined: others may write to " + vault.string() + ": it is not used"),
            std::string::npos)
      << run.err;
  // The message names the mode it found, so the user can see what is wrong with the folder.
  EXPECT_NE(run.err.find("mode 0777)"), std::string::npos) << run.err;
  EXPECT_TRUE(AllAscii(run.err)) << run.err;

  ::chmod(vault.c_str(), 0700);
  run = RunScan({"--restore", "never-held.exe"}, tree.home.Path());
  // The damaged line brings only a warning. The status of 2 comes from the name that is not held.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "NOT restored: never-held.exe (the quarantine holds no file stored as this name)\n");
  EXPECT_NE(run.err.find("warning: the quarantine manifest " + (vault / "manifest.jsonl").string() +
                         ": line 1 is not a manifest entry; it is skipped and left as it is"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(AllAscii(run.err + run.out)) << run.err;
}

// A file whose other hard links stay is said so, in the table and in JSON
// (the field only where there are such links).
TEST(DrevlinScanTest, QuarantineSaysHowManyOtherLinksRemain) {
  // A fresh tree for each of the two forms, because the first run moves the files away.
  for (const bool asJson : {false, true}) {
    Tree tree;
    TempFolder elsewhere;
    // Two more names for the same file outside the scanned tree. Moving low.exe takes away one
    // name of three, and the content stays reachable through the other two.
    fs::create_hard_link(tree.root.Path() / "low.exe", elsewhere.Path() / "still-here.exe");
    fs::create_hard_link(tree.root.Path() / "low.exe", elsewhere.Path() / "and-here.exe");
    const fs::path vault = tree.home.Path() / "Virus-Quarantine";
    std::vector<std::string> args{"-q", "--quarantine", tree.Folder()};
    // Put at the front, because the folder is the last argument.
    if (asJson) args.insert(args.begin(), "--json");
    const CommandResult run = RunScan(args, tree.home.Path());
    ASSERT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(fs::exists(elsewhere.Path() / "still-here.exe"));
    if (!asJson) {
      EXPECT_NE(run.out.find("quarantined: " + tree.Folder() + "/low.exe -> " + (vault / "low.exe").string() +
                             " (2 other links to this file remain)\n"),
                std::string::npos)
          << run.out;
      // The line ends right after the destination: a file without other links gets no remark.
      EXPECT_NE(run.out.find("/drop.exe -> " + (vault / "drop.exe").string() + "\n"), std::string::npos) << run.out;
      continue;
    }
    const json doc = json::parse(run.out);
    ASSERT_EQ(doc["quarantine"].size(), 2u);
    for (const json& move : doc["quarantine"]) {
      // The moves are told apart by their path, so the test does not depend on their order.
      if (move["path"] == tree.Folder() + "/low.exe") {
        EXPECT_EQ(move["other_links"], 2) << move.dump();
      } else {
        EXPECT_FALSE(move.contains("other_links")) << move.dump();
      }
    }
  }
}

// A manifest that is a symbolic link is refused in words that name the
// link, with no mode and no chmod to try.
TEST(DrevlinScanTest, AManifestThatIsALinkIsSaidToBeOne) {
  Tree tree;
  TempFolder elsewhere;
  const fs::path vault = tree.home.Path() / "Virus-Quarantine";
  fs::create_directory(vault);
  ::chmod(vault.c_str(), 0700);
  // The target is an empty regular file, so the only thing wrong with the manifest is that it is a
  // link.
  std::ofstream(elsewhere.Path() / "target.jsonl") << "";
  fs::create_symlink(elsewhere.Path() / "target.jsonl", vault / "manifest.jsonl");
  const CommandResult run = RunScan({"--quarantined"}, tree.home.Path());
  // Even a command that only lists the quarantine refuses to go through the link.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("the quarantine manifest " + (vault / "manifest.jsonl").string() + " is a symbolic link"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("mode"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("chmod"), std::string::npos) << run.err;
}

TEST(DrevlinScanTest, QuarantineErrorsAreSaidOnceAndModesAreChecked) {
  Tree tree;
  // A HOME that does not exist: the program has to report it and not create the folder.
  const fs::path noHome = tree.home.Path() / "missing";
  const CommandResult run = RunScan({"-q", "--quarantine", tree.Folder()}, noHome);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("nothing quarantined: cannot open " + noHome.string() + ": No such file or directory"),
            std::string::npos)
      << run.err;
  // Starts at 1 to pass over the name at the beginning of the message. A second occurrence would
  // mean that the same error was printed twice.
  EXPECT_EQ(run.err.find("drevlin-scan", 1), std::string::npos) << "said once: " << run.err;
  EXPECT_TRUE(fs::exists(tree.root.Path() / "low.exe"));

  // Restoring without a name, --restore-to without --restore, listing with an extra argument, and
  // a scan option in a restore are all usage errors.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--restore"}, {"--restore-to", "/tmp", "x"}, {"--quarantined", "x"}, {"--restore", "x", "--log"}}) {
    EXPECT_EQ(RunScan(args, tree.home.Path()).status, 2) << args.front();
  }
}

// Ctrl-C while files are quarantined: the program finishes the file in hand,
// prints what moved and exits; every file is in exactly one place, with a
// record when it is in the quarantine, and no temporary copy is left.
TEST(DrevlinScanTest, InterruptDuringQuarantineLeavesEveryFileInOnePlace) {
  TempFolder root, home;
  constexpr int kFiles = 400;
  const auto image = PeImageBuilder::Dropper().Build();
  for (int i = 0; i < kFiles; ++i) root.Write("f" + std::to_string(i) + ".exe", image);
  const fs::path vault = home.Path() / "Virus-Quarantine";

  // Starts the program itself instead of using RunScan, because the moment for the signal depends
  // on what has reached the quarantine, not on when the handler is installed.
  TempFolder capture;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open((capture.Path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((capture.Path() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::setenv("HOME", home.Path().c_str(), 1);
    ::execl(DREVLIN_SCAN_BINARY, DREVLIN_SCAN_BINARY, "-q", "--quarantine", root.Path().c_str(), nullptr);
    ::_exit(127);
  }
  // Wait for the first stored file, then interrupt, twice.
  for (int wait = 0; wait < 6000; ++wait) {
    // The quarantine folder does not exist at first. With an error code the calls do not throw,
    // and an iterator that could not be opened equals the end iterator, so the distance is then 0.
    std::error_code ec;
    // More than one entry means more than the manifest alone. With 5 ms between tries the loop
    // gives up after about 30 seconds, so a program that moves nothing cannot hang the test.
    if (fs::exists(vault / "f0.exe", ec) || std::distance(fs::directory_iterator(vault, ec), {}) > 1) break;
    ::usleep(5000);
  }
  ::kill(pid, SIGINT);
  ::kill(pid, SIGINT);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  // The second signal arrives while the program is still dealing with the first; it has to end
  // through its own exit all the same.
  ASSERT_TRUE(WIFEXITED(wstatus)) << "killed by a signal";

  const CommandResult listed = RunScan({"--quarantined", "--json"}, home.Path());
  ASSERT_EQ(listed.status, 0) << listed.err;
  const json held = json::parse(listed.out)["held"];
  std::size_t inVault = 0;
  for (const auto& entry : fs::directory_iterator(vault)) {
    const std::string name = entry.path().filename().string();
    // A leading dot marks a copy still being written. None may be left once the program has ended
    // in good order.
    EXPECT_NE(name.front(), '.') << "temporary file left: " << name;
    if (name != "manifest.jsonl") ++inVault;
  }
  // As many records as stored files: no file without a record and no record without a file.
  EXPECT_EQ(held.size(), inVault);
  int atSource = 0;
  for (int i = 0; i < kFiles; ++i) atSource += fs::exists(root.Path() / ("f" + std::to_string(i) + ".exe")) ? 1 : 0;
  // Sources and stored files together give the number that was written. A lost file would make the
  // sum smaller, a file in both places larger.
  EXPECT_EQ(atSource + inVault, static_cast<std::size_t>(kFiles));
  const std::string out = Slurp(capture.Path() / "out");
  EXPECT_NE(out.find("Scanned"), std::string::npos) << "what was found and moved is printed";
  // Untried files are counted, not listed; the counts are what happened.
  EXPECT_EQ(out.find("NOT quarantined"), std::string::npos) << out;
  // The expected line is built from what is found on the disk, so the program's own counts are
  // checked against the facts.
  const std::string interrupted = "Quarantine interrupted: " + std::to_string(inVault) + " file(s) quarantined, 0 failed, " +
                                  std::to_string(atSource) + " not tried (they stay where they are).\n";
  const std::string whole = "Quarantined " + std::to_string(inVault) + " file(s).\n";
  // The signal may come after the last move on a fast machine. Files left at the source decide
  // which of the two endings is right. On a failure only the last 300 bytes are shown.
  EXPECT_TRUE(out.ends_with(atSource > 0 ? interrupted : whole)) << out.substr(out.size() - std::min<std::size_t>(out.size(), 300));
}

// Starts drevlin-scan with `args` and HOME at `home`, its output thrown
// away and its standard error into `err`; returns its process.
pid_t StartScan(const std::vector<std::string>& args, const fs::path& home, const fs::path& err) {
  // Unlike RunScan this returns at once, so the caller can act while the program runs. The caller
  // must collect the process with WaitForExit.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    ::setenv("HOME", home.c_str(), 1);
    // Built the same way as in RunScan: the program's path first, a null at the end.
    std::vector<char*> argv{const_cast<char*>(DREVLIN_SCAN_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(DREVLIN_SCAN_BINARY, argv.data());
    ::_exit(127);
  }
  return pid;
}

// Gives the exit status, or -1 for a process that a signal ended. It also collects the ended
// process, so it is called once for each StartScan.
int WaitForExit(pid_t pid) {
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// A record that cannot be written (the file size limit standing for a full
// disk) is said at once with where the file is; the run exits 2, and the
// next run records the file.
TEST(DrevlinScanTest, AQuarantineRecordThatCannotBeWrittenIsSaid) {
  Tree tree;
  const fs::path vault = tree.home.Path() / "Virus-Quarantine";
  const fs::path manifest = vault / "manifest.jsonl";
  ASSERT_EQ(RunScan({"-q", "--quarantine", tree.Folder()}, tree.home.Path()).status, 1);
  // The first line of the manifest with its newline: the entry written before the first move. Its
  // length tells how much room the next run needs to get just that entry in.
  const std::string firstIntent = Slurp(manifest).substr(0, Slurp(manifest).find('\n') + 1);
  const std::string first = json::parse(firstIntent)["stored"];
  // Puts the files back so that the next run moves the same ones. The manifest then has its final
  // size for the limit computed below.
  ASSERT_EQ(RunScan({"--restore", "drop.exe", "low.exe"}, tree.home.Path()).status, 0);
  // The same files again: the first one's intent is as long as before.
  const auto limit = static_cast<rlim_t>(fs::file_size(manifest) + firstIntent.size());

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The soft limit cannot be set above the hard one, so where the hard limit is already smaller
  // the case cannot be built.
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limit) GTEST_SKIP() << "file size limit too low";
  // Writing past the limit normally ends a process with SIGXFSZ. Ignored, the write fails with
  // "File too large" instead, and an ignored signal stays ignored across fork and exec, so the
  // program inherits this.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  // Only the soft limit is lowered. A process without special rights cannot raise its hard limit
  // again, and the test needs its old limit back.
  tight.rlim_cur = limit;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  TempFolder capture;
  // The child takes the limit along when it is forked, so this process can lift its own right
  // afterwards without changing the child's.
  const pid_t pid = StartScan({"-q", "--quarantine", tree.Folder()}, tree.home.Path(), capture.Path() / "err");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(WaitForExit(pid), 2);
  const std::string err = Slurp(capture.Path() / "err");
  EXPECT_NE(err.find("NOT recorded: "), std::string::npos) << err;
  EXPECT_NE(err.find(": it is held in the quarantine as " + (vault / first).string() +
                     ", but the quarantine manifest could not record it; the next run records it (File too large)"),
            std::string::npos)
      << err;
  // The move itself went through: the file is in the quarantine, and only the entry saying so is
  // missing.
  EXPECT_TRUE(fs::exists(vault / first));

  // The next run finds the entry for the start of the move, sees the file in its place and
  // completes the record, even when it only lists.
  const CommandResult listed = RunScan({"--quarantined"}, tree.home.Path());
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find(first + " -> "), std::string::npos) << listed.out;
  EXPECT_NE(listed.err.find("a move cut short was completed"), std::string::npos) << listed.err;
}

// Another Drevlin holding the quarantine is named at once; Ctrl-C (or
// SIGTERM) ends the wait with nothing moved.
TEST(DrevlinScanTest, AnotherHolderIsNamedAtOnceAndASignalEndsTheWait) {
  Tree tree;
  const fs::path vault = tree.home.Path() / "Virus-Quarantine";
  fs::create_directories(vault);
  // Set by hand, because the mode of a new folder depends on the umask, and a quarantine that
  // others may write to would be refused before any waiting begins.
  fs::permissions(vault, fs::perms::owner_all);
  // The test process itself plays the other program. The lock lasts as long as `holder`, which is
  // to the end of the test, so none of the runs below can obtain it.
  const auto holder = Folder::Open(vault.string(), Hold::kPinned);
  ASSERT_TRUE(holder && holder->Lock());
  const std::string waiting = "another Drevlin is using the quarantine folder " + vault.string();

  const CommandResult listed = RunScan({"--quarantined"}, tree.home.Path(), /*interrupt=*/true);
  EXPECT_EQ(listed.status, 130) << listed.err;
  EXPECT_NE(listed.err.find(waiting), std::string::npos) << listed.err;

  // Both signals must end the wait with status 130 and leave the files where they are.
  for (int signal : {SIGINT, SIGTERM}) {
    TempFolder capture;
    const fs::path err = capture.Path() / "err";
    const pid_t pid = StartScan({"-q", "--quarantine", tree.Folder()}, tree.home.Path(), err);
    // The signal goes out only once the message is there, so it meets the program while it waits.
    // Up to 2000 tries with 5 ms between them allow about ten seconds.
    for (int wait = 0; wait < 2000 && Slurp(err).find(waiting) == std::string::npos; ++wait) ::usleep(5000);
    EXPECT_NE(Slurp(err).find(waiting), std::string::npos) << Slurp(err);
    ::kill(pid, signal);
    EXPECT_EQ(WaitForExit(pid), 130) << Slurp(err);
    EXPECT_TRUE(fs::exists(tree.root.Path() / "low.exe"));
    EXPECT_TRUE(fs::exists(tree.root.Path() / "sub/deeper/drop.exe"));
  }
}

// The text at `key` of a JSON object, exact bytes when "<key>_bytes" is there.
std::string ExactText(const json& object, const std::string& key) {
  // The plain field is exact whenever the list of bytes is missing; otherwise its replacement
  // characters stand for bytes that only the list still has.
  if (!object.contains(key + "_bytes")) return object[key].get<std::string>();
  std::string text;
  for (const json& b : object[key + "_bytes"]) text.push_back(static_cast<char>(b.get<int>()));
  return text;
}

// kill -9 at random points of --quarantine, many times: after each kill
// every file is in exactly one place, every stored file is listed, and all
// of them restore bit for bit.
TEST(DrevlinScanTest, KillNineDuringQuarantineLosesNoFileAndNoRecord) {
  TempFolder root, home;
  const auto image = PeImageBuilder::Dropper().Build();
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back("f" + std::to_string(i) + ".exe");
  // Among ordinary names a few awkward ones: bytes that are no UTF-8, a newline, a name of 255
  // bytes and one in nested folders. The last parts of all the paths differ, so each file keeps
  // its own name in the quarantine, and `restoreAll` below can rely on that.
  names[1] = "bad\xFF\xFE.exe";
  names[2] = "new\nline.exe";
  names[3] = std::string(251, 'n') + ".exe";
  names[4] = "deep/er/f4.exe";
  for (const auto& name : names) root.Write(name, image);
  const fs::path vault = home.Path() / "Virus-Quarantine";

  // One whole run first, so the kills spread over the time a run takes.
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(RunScan({"-q", "--quarantine", root.Path().string()}, home.Path()).status, 1);
  // The length of an undisturbed run is the range from which the kill times are drawn, so the test
  // adapts to the speed of the machine.
  const auto whole = std::chrono::steady_clock::now() - started;
  std::vector<std::string> restoreAll{"--restore"};
  for (const auto& name : names) restoreAll.push_back(fs::path(name).filename().string());
  ASSERT_EQ(RunScan(restoreAll, home.Path()).status, 0);

  // A fixed seed repeats the same sequence of draws; the delays still scale with `span`.
  std::mt19937 random(20261214);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
  int midway = 0;  // rounds killed with some files moved and some not
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempFolder capture;
    const pid_t pid = StartScan({"-q", "--quarantine", root.Path().string()}, home.Path(), capture.Path() / "err");
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, span)(random)));
    ::kill(pid, SIGKILL);
    // Waits until the killed process is really gone, so nothing of it is still running while the
    // state it left is looked at.
    WaitForExit(pid);

    // This listing is also the first run after the kill, the one that has to cope with a move cut
    // short. The checks below look at the state after it.
    const CommandResult listed = RunScan({"--quarantined", "--json"}, home.Path());
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::map<std::string, std::string> held;  // original path -> stored name
    // Kept in a variable of its own: looping over a part of a temporary document would leave the
    // loop with a reference to something already gone.
    const json document = json::parse(listed.out);
    for (const json& record : document["held"]) {
      held[ExactText(record, "path")] = ExactText(record, "stored");
    }
    std::set<std::string> inVault;
    for (const auto& entry : fs::directory_iterator(vault)) {
      const std::string name = entry.path().filename().string();
      EXPECT_NE(name.front(), '.') << "temporary file left: " << name;
      if (name != "manifest.jsonl") inVault.insert(name);
    }
    std::vector<std::string> restore{"--restore"};
    for (const auto& name : names) {
      const std::string path = (root.Path() / name).string();
      const bool atSource = fs::exists(path);
      const bool stored = held.contains(path);
      // Exactly one of the two must be true. Both would mean a copy in each place, neither a lost
      // file.
      EXPECT_NE(atSource, stored) << path;
      if (stored) {
        // Taking the name out of the set shows that it was there, and what remains after the loop
        // has no record. The message there reads the first leftover only when the check has
        // failed, so an empty set is no problem.
        EXPECT_TRUE(inVault.erase(held[path])) << "listed but not stored: " << held[path];
        restore.push_back(held[path]);
      }
    }
    EXPECT_TRUE(inVault.empty()) << "stored without a record: " << *inVault.begin();
    // `restore` also holds the option itself, so its size is the number of moved files plus one.
    // From 2 to 60 means that 1 to 59 of the 60 files had been moved.
    midway += restore.size() > 1 && restore.size() <= names.size() ? 1 : 0;
    if (restore.size() > 1) {
      const CommandResult back = RunScan(restore, home.Path());
      ASSERT_EQ(back.status, 0) << back.out << back.err;
    }
    // Stops the test at the first difference, because the next round needs the full tree with its
    // original content.
    for (const auto& name : names) ASSERT_EQ(ReadBytes(root.Path() / name), image) << name;
  }
  // If every kill came before the first move or after the last one, the rounds would have proved
  // nothing about the time in between.
  EXPECT_GT(midway, 0) << "no kill fell inside the quarantine";
}

// What could not be read is named on standard error with a warning that
// gives the numbers, and listed in the JSON document with the reasons.
TEST(DrevlinScanTest, UnreadableFilesAndFoldersAreWarnedOfAndListed) {
  Tree tree;
  tree.root.Write("locked.exe", PeImageBuilder::Dropper().Build());
  tree.root.Write("closed/inside.exe", PeImageBuilder::Dropper().Build());
  // The second user has to be able to read everything except the two closed entries, whatever the
  // umask made of the modes. This must happen before the folder is closed, since its content could
  // then no longer be visited.
  for (const auto& e : fs::recursive_directory_iterator(tree.root.Path())) {
    fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
  }
  // The loop above does not visit the starting folder itself.
  fs::permissions(tree.root.Path(), fs::perms(0755));
  fs::permissions(tree.root.Path() / "locked.exe", fs::perms::none);
  fs::permissions(tree.root.Path() / "closed", fs::perms::none);

  // Run without root's rights, because root can read files and folders whatever their mode and
  // nothing would be unreadable.
  const CommandResult run = RunScan({"--json", "-q", tree.Folder()}, tree.home.Path(), false, true);
  ASSERT_EQ(run.status, 1) << run.err;
  const json doc = json::parse(run.out);
  // The log's totals stay: the unreadable file counts as scanned.
  EXPECT_EQ(doc["scanned"], 5);
  // low.exe and drop.exe as usual. The two further images are not rated: one cannot be opened, and
  // the other lies in a folder that cannot be listed, so it is missing from the count of scanned
  // files as well.
  EXPECT_EQ(doc["suspicious"], 2);
  const json expected = json::parse(R"([
    {"path": ")" + tree.Folder() + R"(/closed/", "folder": true, "error": "Permission denied"},
    {"path": ")" + tree.Folder() + R"(/locked.exe", "folder": false, "error": "Permission denied"}])");
  // Sorted by path before comparing, so the order in which the scan came upon the two does not
  // matter. A folder is told by its trailing slash and its flag.
  json unreadable = doc["unreadable"];
  std::sort(unreadable.begin(), unreadable.end(), [](const json& a, const json& b) { return a["path"] < b["path"]; });
  EXPECT_EQ(unreadable, expected);
  EXPECT_NE(run.err.find("cannot read file '" + tree.Folder() + "/locked.exe': Permission denied"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("cannot read folder '" + tree.Folder() + "/closed/': Permission denied"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("warning: the scan is incomplete: 1 file(s) and 1 folder(s) could not be read"),
            std::string::npos)
      << run.err;

  // A complete scan says nothing of the kind and lists nothing.
  Tree clean;
  const CommandResult whole = RunScan({"--json", "-q", clean.Folder()}, clean.home.Path());
  EXPECT_EQ(json::parse(whole.out)["unreadable"], json::array());
  EXPECT_EQ(whole.err, "");
}

// No quarantine folder is walked: another user's met in the tree is named
// as skipped and its stored file stays; the caller's own, named as the
// folder to scan or as one inside it (also through a link), is refused
// before anything is written.
TEST(DrevlinScanTest, NoQuarantineFolderIsScanned) {
  Tree tree;
  // The same folder name as the caller's own quarantine, but in the scanned tree and not in the
  // caller's HOME.
  const fs::path other = tree.root.Path() / "v/Virus-Quarantine";
  tree.root.Write("v/Virus-Quarantine/held.exe", PeImageBuilder::Dropper().Build());
  tree.root.Write("v/Virus-Quarantine/manifest.jsonl", std::string_view());
  if (::geteuid() == 0) {
    // Another user's, as when root scans the home folders.
    for (const fs::path& p : {other.parent_path(), other, other / "held.exe", other / "manifest.jsonl"}) {
      ASSERT_EQ(::lchown(p.c_str(), 65534, 65534), 0) << p;
    }
  }
  const std::string skipped = "drevlin-scan: '" + other.string() + "/' skipped: a quarantine folder\n";
  const CommandResult listed = RunScan({"--json", "-q", tree.Folder()}, tree.home.Path());
  ASSERT_EQ(listed.status, 1) << listed.err;
  // The skipped folder stands in the same list as unreadable ones, told apart by its text.
  EXPECT_EQ(json::parse(listed.out)["unreadable"],
            json::parse(R"([{"path": ")" + other.string() + R"(/", "folder": true, "error": "skipped: a quarantine folder"}])"));
  EXPECT_EQ(listed.err, skipped) << "a skip alone is no incomplete scan";

  const CommandResult moved = RunScan({"-q", "--quarantine", tree.Folder()}, tree.home.Path());
  ASSERT_EQ(moved.status, 1) << moved.err;
  EXPECT_EQ(moved.err, skipped);
  EXPECT_TRUE(fs::exists(other / "held.exe"));
  const fs::path vault = tree.home.Path() / "Virus-Quarantine";
  EXPECT_TRUE(fs::exists(vault / "drop.exe"));
  // The stored file of the other quarantine must not turn up in the caller's own.
  EXPECT_FALSE(fs::exists(vault / "held.exe"));

  fs::create_directory(vault / "sub");
  fs::create_directory_symlink(vault, tree.root.Path() / "link-to-vault");
  // Remembered, to show below that four refused runs did not add a single byte.
  const std::string manifest = Slurp(vault / "manifest.jsonl");
  // Four ways to name the same place: directly, by a folder inside it, through a link, and by a
  // path that goes in and out again. A comparison of the path's text alone would catch only the
  // first two.
  for (const fs::path& root : {vault, vault / "sub", tree.root.Path() / "link-to-vault", vault / "sub/.."}) {
    // Asks for a log and a quarantine run at once, so a refusal that came too late would leave a
    // trace in one of them.
    const CommandResult refused = RunScan({"--log", "--quarantine", root.string()}, tree.home.Path());
    EXPECT_EQ(refused.status, 2) << root;
    EXPECT_EQ(refused.err, "drevlin-scan: cannot scan the quarantine folder; use --quarantined\n") << root;
    EXPECT_EQ(refused.out, "") << root;
    EXPECT_FALSE(fs::exists(vault / "tolbrin.log")) << root;
    EXPECT_FALSE(fs::exists(vault / "sub/tolbrin.log")) << root;
  }
  EXPECT_EQ(Slurp(vault / "manifest.jsonl"), manifest);
  EXPECT_TRUE(fs::exists(vault / "drop.exe"));
  // No second copy of the stored file appeared under a numbered name.
  EXPECT_FALSE(fs::exists(vault / "drop.exe.001"));
}

TEST(DrevlinScanTest, ALogThatCannotBeWrittenNamesTheFolderAndWhy) {
  Tree tree;
  // A folder under the log's name makes opening it for writing fail for every user, root included.
  fs::create_directory(tree.root.Path() / "tolbrin.log");
  const CommandResult run = RunScan({"--log", "-q", tree.Folder()}, tree.home.Path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot write the log tolbrin.log into folder '" + tree.Folder() + "/': Is a directory"),
            std::string::npos)
      << run.err;
  // Out of the way, so the second run fails on the folder's mode and not on this once more.
  fs::remove(tree.root.Path() / "tolbrin.log");

  // Without the right to write, no new file can be made in the folder. Root is not bound by the
  // mode, hence the run as an ordinary user.
  fs::permissions(tree.root.Path(), fs::perms(0555));
  const CommandResult denied = RunScan({"--log", "-q", tree.Folder()}, tree.home.Path(), false, true);
  EXPECT_EQ(denied.status, 2);
  EXPECT_NE(denied.err.find("into folder '" + tree.Folder() + "/': Permission denied"), std::string::npos)
      << denied.err;
}

TEST(DrevlinScanTest, AReportThatCannotBeWrittenIsAFailure) {
  // Every write to this device fails as if the disk were full, which tests the failure without
  // filling one.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Tree tree;
  // The three forms of the report: one document, one line per finding, and the table, for which -q
  // is simply given twice.
  for (const char* mode : {"--json", "--jsonl", "-q"}) {
    const CommandResult run = RunScan({mode, "-q", tree.Folder()}, tree.home.Path(), false, false, "/dev/full");
    EXPECT_EQ(run.status, 2) << mode;
    EXPECT_NE(run.err.find("cannot write the report: No space left on device"), std::string::npos)
        << mode << ": " << run.err;
  }
  // Not only the scan's: any command's output.
  const CommandResult rules = RunScan({"--list-rules"}, tree.home.Path(), false, false, "/dev/full");
  // The rule list is short and may stay in a buffer until the program ends, so the failure has to
  // be noticed even when it comes with the last flush.
  EXPECT_EQ(rules.status, 2) << rules.err;
}

TEST(DrevlinScanTest, LinksOntoOtherFileSystemsAreFollowedOnlyWhenAsked) {
  TempFolder home;
  // The word struct is needed because a function of the same name hides the type.
  struct stat shm {}, tmp {};
  // Two different device numbers are what makes two file systems. Where the temporary folder and
  // /dev/shm share one, or the latter cannot be used, there is no border to cross.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(fs::temp_directory_path().c_str(), &tmp) != 0 ||
      shm.st_dev == tmp.st_dev || ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second file system";
  }
  TempFolder root;
  TempFolder elsewhere("/dev/shm");
  root.Write("here.exe", PeImageBuilder::Dropper().Build());
  elsewhere.Write("there.exe", PeImageBuilder::Dropper().Build());
  fs::create_directory_symlink(elsewhere.Path(), root.Path() / "away");
  // Only here.exe: the linked folder lies on the other file system and is not entered without the
  // option.
  EXPECT_EQ(json::parse(RunScan({"--json", "-q", root.Path().string()}, home.Path()).out)["scanned"], 1);
  const json crossing =
      json::parse(RunScan({"--json", "-q", "--cross-filesystems", root.Path().string()}, home.Path()).out);
  EXPECT_EQ(crossing["scanned"], 2);
  EXPECT_EQ(crossing["suspicious"], 2);
}

}  // namespace
}  // namespace drevlin::cli

namespace drevlin::cli {
namespace {

// A seeded tree: images at a few percentages in nested folders, plain files
// between them.
void MakeMixedTree(const TempFolder& root, int files) {
  // A fixed seed, and a generator whose sequence the C++ standard lays down, so every run of the
  // tests gets the same draws.
  std::mt19937 random(11);
  // Built once and written many times. The third adds version information to the second and so
  // rates differently, which gives the sorting several percentages and many ties.
  const std::vector<std::vector<std::uint8_t>> images = {
      PeImageBuilder::Typical().Build(), PeImageBuilder::Dropper().Build(),
      PeImageBuilder::Dropper().VersionInfo(0x409, 0x4b0, u"Acme Ltd").Build()};
  for (int i = 0; i < files; ++i) {
    // The running number keeps the names apart, so no file overwrites another whatever folder is
    // drawn.
    const std::string name = "d" + std::to_string(random() % 7) + "/e" + std::to_string(random() % 3) + "/f" +
                             std::to_string(i);
    if (random() % 3 == 0) {
      root.Write(name + ".txt", std::string(2000, 'x'));
    } else {
      root.Write(name + ".exe", images[random() % images.size()]);
    }
  }
}

TEST(DrevlinScanTest, EveryNumberOfJobsPrintsTheSameJson) {
  TempFolder root;
  TempFolder home;
  MakeMixedTree(root, 300);
  const CommandResult one = RunScan({"--json", "-q", "--jobs", "1", root.Path().string()}, home.Path());
  ASSERT_EQ(one.status, 1) << one.err;
  // Makes sure that the comparison has weight: with few findings, threads finishing in another
  // order could easily go unnoticed.
  EXPECT_GT(json::parse(one.out)["findings"].size(), 100u);
  for (const char* jobs : {"2", "8"}) {
    const CommandResult many = RunScan({"--json", "-q", "--jobs", jobs, root.Path().string()}, home.Path());
    EXPECT_EQ(many.status, 1) << many.err;
    // Byte for byte, the order of equally rated findings included. That order therefore may not
    // depend on which thread finished first.
    EXPECT_EQ(many.out, one.out) << jobs << " jobs";
    EXPECT_EQ(many.err, "");
  }
  // The default is one job per core, with the same answer.
  EXPECT_EQ(RunScan({"--json", "-q", root.Path().string()}, home.Path()).out, one.out);
  EXPECT_EQ(RunScan({"--jobs", "0", root.Path().string()}, home.Path()).status, 2);
}

TEST(DrevlinScanTest, JsonlStreamsEachFindingInTheOrderFoundThenTheTotals) {
  TempFolder root;
  TempFolder home;
  MakeMixedTree(root, 120);
  // The document form serves as the reference; the lines must hold the same findings and the same
  // totals.
  const json doc = json::parse(RunScan({"--json", "-q", root.Path().string()}, home.Path()).out);
  for (const char* jobs : {"1", "4"}) {
    const CommandResult run = RunScan({"--jsonl", "-q", "--jobs", jobs, root.Path().string()}, home.Path());
    ASSERT_EQ(run.status, 1) << run.err;
    std::vector<json> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    // One line per finding and a last one for the totals.
    ASSERT_EQ(lines.size(), doc["findings"].size() + 1);
    const json summary = lines.back();
    lines.pop_back();
    // The findings in the order found: the list is that order sorted by
    // percent, highest first, ties kept in the order found.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const json& a, const json& b) { return a["percent"] > b["percent"]; });
    EXPECT_EQ(json(lines), doc["findings"]) << jobs;
    // The last line is the document without its findings, so a field added to the one has to
    // appear in the other.
    json expected = doc;
    expected.erase("findings");
    EXPECT_EQ(summary, expected) << jobs;
  }
  EXPECT_EQ(RunScan({"--jsonl", "--json", root.Path().string()}, home.Path()).status, 2);
  EXPECT_EQ(RunScan({"--jsonl", "--log", root.Path().string()}, home.Path()).status, 2);
}


// ---- Files marked safe and paths excluded ----

// Today's date in UTC, as a file marked now is dated.
std::string TodayUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm day{};
  ::gmtime_r(&now, &day);
  // The date takes ten characters and the closing null one more.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

// The digest of the whole file, computed here apart from the program's run and compared with what
// it prints and stores.
std::string HexOf(const fs::path& file) { return HexText(Sha256Of(Slurp(file))); }

fs::path ListIn(const fs::path& home, const char* name = "allowed.txt") {
  return home / ".config" / "drevlin" / name;
}

// Marked safe, a file leaves the list, the counts, the log and the
// quarantine; it is shown apart only when asked, and is listed again once
// its content changes.
TEST(DrevlinScanTest, AFileMarkedSafeIsHiddenUntilItChanges) {
  Tree tree;
  const fs::path low = tree.root.Path() / "low.exe";
  const std::string size = std::to_string(fs::file_size(low));
  // The tab in the note is on purpose: the list has one entry per line with fields parted by
  // spaces, so the program stores the note with a plain space in its place.
  const CommandResult allow = RunScan({"--allow", low.string(), "--note", "old\tprinter"}, tree.home.Path());
  ASSERT_EQ(allow.status, 0) << allow.err;
  EXPECT_EQ(allow.out, "allowed: " + low.string() + " (sha256 " + HexOf(low) + ", " + size + " bytes)\n");
  EXPECT_EQ(allow.err, "");
  // Made private, as a list whose lines decide what a scan keeps quiet must be.
  EXPECT_EQ(fs::status(ListIn(tree.home.Path())).permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(ListIn(tree.home.Path()).parent_path()).permissions(), fs::perms(0700));
  // An entry is the digest, the size and the date parted by single spaces, then two spaces and the
  // note.
  EXPECT_EQ(Slurp(ListIn(tree.home.Path())), HexOf(low) + " " + size + " " + TodayUtc() + "  old printer\n");

  // The second time nothing is added, and that is no failure: the entry goes by content, which the
  // list already has.
  const CommandResult again = RunScan({"--allow", low.string()}, tree.home.Path());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "already allowed: " + low.string() + " (sha256 " + HexOf(low) + ", " + size + " bytes)\n");

  const json doc = json::parse(RunScan({"--json", "-q", tree.Folder()}, tree.home.Path()).out);
  EXPECT_EQ(doc["scanned"], 4) << "a file marked safe is still scanned";
  // Hidden from the list but still counted on its own: one suspicious and one allowed make up the
  // two that were listed before.
  EXPECT_EQ(doc["suspicious"], 1);
  EXPECT_EQ(doc["allowed"], 1);
  EXPECT_FALSE(doc.contains("allowed_findings")) << "listed only when asked";
  ASSERT_EQ(doc["findings"].size(), 1u);
  EXPECT_EQ(doc["findings"][0]["path"], tree.Folder() + "/sub/deeper/drop.exe");

  const CommandResult table = RunScan({"-q", tree.Folder()}, tree.home.Path());
  EXPECT_EQ(table.status, 1);
  EXPECT_EQ(table.out.find("low.exe"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("Scanned 4 files; 1 suspicious"), std::string::npos) << table.out;
  // Even with -q the table says that something was left out and how to see it, so a shortened list
  // is not taken for a complete one.
  EXPECT_NE(table.out.find("Marked safe: 1, not counted as suspicious and not listed (--show-allowed lists them).\n"),
            std::string::npos)
      << table.out;

  const std::string marked = "(marked safe on " + TodayUtc() + ": old printer)";
  const CommandResult shown = RunScan({"-q", "--show-allowed", tree.Folder()}, tree.home.Path());
  EXPECT_EQ(shown.status, 1);
  // The marked files form a block of their own after the list, in the same columns.
  EXPECT_NE(shown.out.find("\n\nMarked safe (not counted as suspicious):\n     5%  low "), std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find(low.string() + "  " + marked + "\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Marked safe: 1, not counted as suspicious.\n"), std::string::npos) << shown.out;

  const json shownDoc = json::parse(RunScan({"--json", "-q", "--show-allowed", tree.Folder()}, tree.home.Path()).out);
  ASSERT_EQ(shownDoc["allowed_findings"].size(), 1u);
  const json& safe = shownDoc["allowed_findings"][0];
  EXPECT_EQ(safe["path"], low.string());
  EXPECT_EQ(safe["percent"], 5);
  EXPECT_EQ(safe["allowed"], json({{"date", TodayUtc()}, {"note", "old printer"}}));
  // Asking for the marked files changes nothing in the ordinary findings.
  EXPECT_EQ(shownDoc["findings"], doc["findings"]);

  // --jsonl streams them as they come when asked, and counts them at the end.
  const CommandResult lines = RunScan({"--jsonl", "-q", "--show-allowed", tree.Folder()}, tree.home.Path());
  std::vector<json> streamed;
  std::istringstream in(lines.out);
  for (std::string line; std::getline(in, line);) streamed.push_back(json::parse(line));
  // The finding for drop.exe, the one marked safe, and the totals. The key "allowed" is in the
  // last two, as an object in the finding and as a number in the totals, which is why the next
  // check counts two.
  ASSERT_EQ(streamed.size(), 3u) << lines.out;
  EXPECT_EQ(std::count_if(streamed.begin(), streamed.end(), [](const json& j) { return j.contains("allowed"); }), 2)
      << "the finding marked safe, and the totals' count";
  EXPECT_EQ(streamed.back()["allowed"], 1);

  // Explaining a file is about its rating, and the mark does not change that, so the status stays
  // 1 and the mark is added as a remark.
  const CommandResult explained = RunScan({"--explain", low.string()}, tree.home.Path());
  EXPECT_EQ(explained.status, 1) << "it is still rated as listed";
  EXPECT_NE(explained.out.find("outcome: listed, low\n  allowed " + marked + "\n"), std::string::npos)
      << explained.out;

  // Nothing marked safe is logged or moved.
  const json moved =
      json::parse(RunScan({"--json", "-q", "--log", "--quarantine", tree.Folder()}, tree.home.Path()).out);
  EXPECT_EQ(moved["quarantine"].size(), 1u);
  EXPECT_TRUE(fs::exists(low));
  EXPECT_EQ(Slurp(tree.root.Path() / "tolbrin.log").find("low.exe"), std::string::npos);

  // Changed, it is another content: listed again.
  { std::ofstream(low, std::ios::app) << "one more byte"; }
  const json changed = json::parse(RunScan({"--json", "-q", tree.Folder()}, tree.home.Path()).out);
  EXPECT_EQ(changed["allowed"], 0);
  // Only low.exe is left to be listed: drop.exe went into the quarantine in the step before.
  ASSERT_EQ(changed["findings"].size(), 1u);
  EXPECT_EQ(changed["findings"][0]["path"], low.string());
  const CommandResult explainedNow = RunScan({"--explain", low.string()}, tree.home.Path());
  EXPECT_EQ(explainedNow.out.find("allowed"), std::string::npos) << explainedNow.out;
}

// A member is marked by its own content: it leaves the list while the other
// member of its archive stays.
TEST(DrevlinScanTest, AMemberMarkedSafeIsHiddenWhileItsSiblingStays) {
  TempFolder root, home;
  root.Write("tools.zip", testing::WriteArchive(testing::ArchiveForm::kZip,
                                                {{"bin/low.exe", PeImageBuilder::Typical().Build()},
                                                 {"bin/drop.exe", PeImageBuilder::Dropper().Build()}}));
  // A member is named by the archive's path, an exclamation mark and its name inside.
  const std::string member = root.Path().string() + "/tools.zip!bin/low.exe";
  const CommandResult allow = RunScan({"--allow", member}, home.Path());
  ASSERT_EQ(allow.status, 0) << allow.err;
  // The digest is that of the unpacked member, not of the zip. The same content would be
  // recognised outside the archive too.
  EXPECT_EQ(allow.out.rfind("allowed: " + member + " (sha256 " + HexText(Sha256Of(PeImageBuilder::Typical().Build())),
                            0),
            0u)
      << allow.out;

  const json doc = json::parse(RunScan({"--json", "-q", "--show-allowed", root.Path().string()}, home.Path()).out);
  EXPECT_EQ(doc["allowed"], 1);
  ASSERT_EQ(doc["findings"].size(), 1u);
  EXPECT_EQ(doc["findings"][0]["path"], root.Path().string() + "/tools.zip!bin/drop.exe");
  ASSERT_EQ(doc["allowed_findings"].size(), 1u);
  EXPECT_EQ(doc["allowed_findings"][0]["path"], member);

  const CommandResult explained = RunScan({"--explain", member}, home.Path());
  // No note was given, so the remark ends after the date with no colon.
  EXPECT_NE(explained.out.find("  allowed (marked safe on " + TodayUtc() + ")\n"), std::string::npos)
      << explained.out;

  const CommandResult missing = RunScan({"--allow", root.Path().string() + "/tools.zip!bin/none.exe"}, home.Path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("holds no executable member of that name"), std::string::npos) << missing.err;
}

// A list that is not the user's alone, or cannot be read, is said once and
// the scan goes on without it, showing more; a damaged line is named and
// skipped, and the rest of the list counts.
TEST(DrevlinScanTest, AListThatCannotBeUsedIsSaidAndTheScanShowsMore) {
  // A way to make the list unusable and what must follow. `spoil` runs after the list has been
  // made properly, and `hidden` tells whether the mark still counts afterwards.
  struct Case {
    const char* what;
    void (*spoil)(const fs::path& list);
    const char* said;  // in the warning
    bool hidden;       // the marked file stays hidden
  };
  // In the first four cases the whole list is refused, because someone else could decide what it
  // hides. In the last only the damaged second line is dropped, and the good first line still
  // hides its file.
  const Case cases[] = {
      {"another user's", [](const fs::path& list) { ASSERT_EQ(::chown(list.c_str(), 65534, 65534), 0); },
       "allowed.txt belongs to another user: it is not used", false},
      {"open to others' writes", [](const fs::path& list) { fs::permissions(list, fs::perms(0622)); },
       "others may write to ", false},
      {"its folder open to others' writes", [](const fs::path& list) {
         fs::permissions(list.parent_path(), fs::perms(0777)); },
       "drevlin: it is not used", false},
      {"a second hard link", [](const fs::path& list) { fs::create_hard_link(list, list.parent_path() / "other"); },
       "allowed.txt has other hard links", false},
      {"a damaged line", [](const fs::path& list) { std::ofstream(list, std::ios::app) << "cafe 12\n"; },
       "allowed.txt: line 2 is skipped: it does not begin with a SHA-256 (64 hexadecimal digits)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree tree;
    ASSERT_EQ(RunScan({"--allow", tree.Folder() + "/low.exe"}, tree.home.Path()).status, 0);
    c.spoil(ListIn(tree.home.Path()));
    const CommandResult run = RunScan({"--json", "-q", tree.Folder()}, tree.home.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("drevlin-scan: warning: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("drevlin-scan", 1), std::string::npos) << "said once: " << run.err;
    const json doc = json::parse(run.out);
    // Refusing the list can only add to the report: both images are listed again, never fewer than
    // with it.
    EXPECT_EQ(doc["findings"].size(), c.hidden ? 1u : 2u);
    EXPECT_EQ(doc["allowed"], c.hidden ? 1 : 0);
    if (!c.hidden) {
      // The user has to learn that files marked earlier will show up again.
      EXPECT_NE(run.err.find("the scan goes on without it"), std::string::npos) << run.err;
      // Nor is a list refused changed.
      EXPECT_EQ(RunScan({"--allow", tree.Folder() + "/notes.txt"}, tree.home.Path()).status, 2);
    }
  }
}

// --allowed prints the list, --disallow takes entries out by digest and says
// what it took; an unknown or malformed digest fails on its own.
TEST(DrevlinScanTest, DisallowRemovesByDigestAndAllowedListsWhatIsLeft) {
  Tree tree;
  const fs::path low = tree.root.Path() / "low.exe";
  const fs::path drop = tree.root.Path() / "sub/deeper/drop.exe";
  EXPECT_EQ(RunScan({"--allowed"}, tree.home.Path()).out, "0 file(s) marked safe in " +
                                                               ListIn(tree.home.Path()).string() + ".\n");
  // Looking at a list that does not exist must not create the folder for it.
  EXPECT_FALSE(fs::exists(tree.home.Path() / ".config")) << "reading makes nothing";
  const CommandResult disallowNone = RunScan({"--disallow", HexOf(low)}, tree.home.Path());
  EXPECT_EQ(disallowNone.status, 2);
  EXPECT_FALSE(fs::exists(tree.home.Path() / ".config")) << "nor does removing from no list";

  // A note is one line, and shown escaped: it is whatever was typed (or
  // written into the file by hand).
  ASSERT_EQ(RunScan({"--allow", low.string(), "--note", "two\nlines"}, tree.home.Path()).status, 0);
  const std::string dropSize = std::to_string(fs::file_size(drop));
  { std::ofstream(ListIn(tree.home.Path()), std::ios::app) << HexOf(drop) << " " << dropSize << " 2026-01-02  \x1b[31mred\n"; }
  const CommandResult listed = RunScan({"--allowed"}, tree.home.Path());
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.out.find(HexOf(low) + "  " + std::to_string(fs::file_size(low)) + "  " + TodayUtc() + "  two lines\n"),
            std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find(HexOf(drop) + "  " + dropSize + "  2026-01-02  \\x1B[31mred\n"), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("2 file(s) marked safe in "), std::string::npos) << listed.out;

  // Well formed but in no list, so it fails for another reason than "xyz", which is no digest at
  // all.
  const std::string unknown(64, 'a');
  // One digest that is held and two that cannot be removed. The good one is taken out all the
  // same, and the status of 2 tells of the others.
  const CommandResult removed = RunScan({"--disallow", HexOf(drop), unknown, "xyz"}, tree.home.Path());
  EXPECT_EQ(removed.status, 2);
  // The line repeats the whole entry, so it can be put back by hand. The escape byte in its note
  // is shown escaped.
  EXPECT_EQ(removed.out, "removed: " + HexOf(drop) + " (" + dropSize + " bytes, marked safe on 2026-01-02: \\x1B[31mred)\n");
  EXPECT_NE(removed.err.find(unknown + ": no file marked safe has this SHA-256"), std::string::npos) << removed.err;
  EXPECT_NE(removed.err.find("xyz: not a SHA-256 (64 hexadecimal digits)"), std::string::npos) << removed.err;
  EXPECT_NE(removed.err.find("2 SHA256 could not be removed"), std::string::npos) << removed.err;

  const json doc = json::parse(RunScan({"--allowed", "--json"}, tree.home.Path()).out);
  EXPECT_EQ(doc["list"], ListIn(tree.home.Path()).string());
  ASSERT_EQ(doc["allowed"].size(), 1u);
  // In JSON the size is a number, and the note has become one line with a space where the newline
  // was.
  EXPECT_EQ(doc["allowed"][0], json({{"date", TodayUtc()},
                                      {"note", "two lines"},
                                      {"sha256", HexOf(low)},
                                      {"size", fs::file_size(low)}}));
  EXPECT_EQ(doc["skipped"], json::array());

  // Each misuse breaks one rule: a name or digest missing, an argument too many, a note without
  // --allow, or an option of another mode.
  for (const std::vector<std::string>& misuse : std::vector<std::vector<std::string>>{
           {"--allow"}, {"--disallow"}, {"--allowed", tree.Folder()}, {"--note", "x", tree.Folder()},
           {"--allow", low.string(), "--json"}, {"--allowed", "--quarantine"}, {"--show-allowed", "--explain", "x"}}) {
    EXPECT_EQ(RunScan(misuse, tree.home.Path()).status, 2) << misuse.front();
  }
  EXPECT_NE(RunScan({"--allow", (tree.root.Path() / "none.exe").string()}, tree.home.Path()).err.find("none.exe"),
            std::string::npos);
}

// Exclusions from the option and from excluded.txt: an excluded folder is
// not entered (its files are not scanned), an excluded file not opened, and
// the summary counts both.
TEST(DrevlinScanTest, ExclusionsFromTheOptionAndTheFileAreCounted) {
  struct Case {
    // nullptr means that no file is written at all, which is also the case in which the scan must
    // not create the folder.
    const char* listed;  // excluded.txt, or nullptr for none
    std::vector<std::string> options;
    int scanned, suspicious, files, folders;
  };
  // The numbers start from the tree's 4 files and 2 listed. Excluding sub/ takes away drop.exe and
  // readme.md by one folder: 2 scanned, 1 listed. Excluding sub/deeper, *.txt and low.exe leaves
  // readme.md alone: 1 scanned, 2 files and 1 folder excluded. --no-lists ignores the file but not
  // the patterns on the command line.
  const Case cases[] = {
      {nullptr, {}, 4, 2, 0, 0},
      {nullptr, {"--exclude", "sub/"}, 2, 1, 0, 1},
      {nullptr, {"--exclude", "*.TXT"}, 4, 2, 0, 0},  // letter case counts on Linux
      {"# build output\n**/*.exe\n", {}, 2, 0, 2, 0},
      {"sub/deeper\n", {"--exclude", "*.txt", "--exclude", "low.exe"}, 1, 0, 2, 1},
      {"**/*.exe\n", {"--no-lists"}, 4, 2, 0, 0},
      {"**/*.exe\n", {"--no-lists", "--exclude", "**/drop.exe"}, 3, 1, 1, 0},
  };
  for (const Case& c : cases) {
    Tree tree;
    if (c.listed != nullptr) {
      tree.home.Write(".config/drevlin/excluded.txt", std::string_view(c.listed));
      // Made private, because a configuration folder that others may write to brings a warning,
      // and the test expects an empty standard error.
      fs::permissions(tree.home.Path() / ".config" / "drevlin", fs::perms(0700));
    }
    std::vector<std::string> args = {"--json", "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(tree.Folder());
    const CommandResult run = RunScan(args, tree.home.Path());
    const std::string what = (c.listed ? c.listed : "") + ::testing::PrintToString(c.options);
    // The status follows what is still listed: with every image excluded the scan ends with 0.
    ASSERT_EQ(run.status, c.suspicious > 0 ? 1 : 0) << what << run.err;
    EXPECT_EQ(run.err, "") << what;
    const json doc = json::parse(run.out);
    EXPECT_EQ(doc["scanned"], c.scanned) << what;
    EXPECT_EQ(doc["suspicious"], c.suspicious) << what;
    EXPECT_EQ(doc["excluded_files"], c.files) << what;
    EXPECT_EQ(doc["excluded_folders"], c.folders) << what;
    if (c.listed == nullptr) {
      EXPECT_FALSE(fs::exists(tree.home.Path() / ".config")) << "a scan makes no folder";
    }
  }

  Tree tree;
  // notes.txt is the one file not opened. readme.md and drop.exe are not counted, since the folder
  // around them was never entered.
  const CommandResult table = RunScan({"-q", "--exclude", "sub", "--exclude", "*.txt", tree.Folder()}, tree.home.Path());
  EXPECT_NE(table.out.find("Excluded: 1 file(s) not opened, 1 folder(s) not entered.\n"), std::string::npos)
      << table.out;
  for (const auto& [pattern, said] : std::vector<std::pair<std::string, std::string>>{
           {"//", "--exclude '//': the pattern names nothing"},
           {"a/../b", "--exclude 'a/../b': a pattern cannot hold a \"..\" folder"}}) {
    const CommandResult bad = RunScan({"--exclude", pattern, tree.Folder()}, tree.home.Path());
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    // The message quotes the pattern as it was typed and comes before any scanning.
    EXPECT_EQ(bad.err.rfind("drevlin-scan: " + said + "\n", 0), 0u) << bad.err;
  }
}

// A tree of archives: a zip holding an image and a 7z that holds another,
// a zip bomb of overlapping members, and an image on its own.
struct ArchiveTree {
  TempFolder root;
  TempFolder home;
  ArchiveTree() {
    using testing::ArchiveForm;
    using testing::WriteArchive;
    // The same image serves as a member, in the bomb and as a plain file, so equal content in
    // different places can be compared.
    const auto dropper = PeImageBuilder::Dropper().Build();
    // An archive inside the zip, giving a member two levels deep.
    const auto inner = WriteArchive(ArchiveForm::kSevenZip, {{"x.exe", PeImageBuilder::Typical().Build()}});
    root.Write("dl/a.zip", WriteArchive(ArchiveForm::kZip, {{"bin/tool.exe", dropper},
                                                             {"inner.7z", inner},
                                                             {"notes.txt", testing::NoiseBytes(3000)}}));
    // The tests expect this file to be reported as not fully read because its members overlap,
    // with neither of them rated.
    root.Write("bomb.zip", testing::StoredZip({{"a.exe", dropper}, {"b.exe", dropper}}, {0, 0}));
    root.Write("tool.exe", dropper);
  }
  // The three names are built from the folder as text, in the form in which the program prints
  // them.
  std::string Folder() const { return root.Path().string(); }
  std::string Zip() const { return Folder() + "/dl/a.zip"; }
  std::string Bomb() const { return Folder() + "/bomb.zip"; }
};

TEST(DrevlinScanTest, ByteCountsTakeKMAndG) {
  // K, M and G are powers of 1024 in either letter case, with or without "iB". The largest count
  // is 2^64 - 1. 17179869184G is 2^34 times 2^30, exactly 2^64 and so one too many; it must be
  // refused and not wrap round to 0. Zero, signs, spaces and fractions are refused as well.
  const struct {
    const char* text;
    std::optional<std::uint64_t> count;
  } cases[] = {
      {"4096", 4096},
      {"1K", 1024},
      {"1KiB", 1024},
      {"400M", 400ull << 20},
      {"400m", 400ull << 20},
      {"3GiB", 3ull << 30},
      {"18446744073709551615", UINT64_MAX},
      {"0", std::nullopt},
      {"0K", std::nullopt},
      {"", std::nullopt},
      {"M", std::nullopt},
      {"-1", std::nullopt},
      {" 1", std::nullopt},
      {"1.5M", std::nullopt},
      {"12X", std::nullopt},
      {"1MB", std::nullopt},  // a decimal megabyte or a binary one: said no way
      {"18446744073709551616", std::nullopt},
      {"17179869184G", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ByteCountOf(c.text), c.count) << c.text;
}

TEST(DrevlinScanTest, ArchiveOptionsShapeTheScanAndBadValuesAreUsageErrors) {
  ArchiveTree tree;
  // The image is larger than 2 KiB, so it is given up part way, and the message names the limit in
  // the unit a person would use.
  const CommandResult bytes = RunScan({"-q", "--archive-max-bytes", "2K", tree.Folder()}, tree.home.Path());
  EXPECT_NE(bytes.err.find("drevlin-scan: '" + tree.Zip() + "!bin/tool.exe' not fully read: archive limit: more "
                           "than 2 KiB decompressed\n"),
            std::string::npos)
      << bytes.err;
  // The zip on disk is the first level and the 7z inside it the second. Only the inner one is left
  // closed: the zip's own member is still rated.
  const CommandResult depth = RunScan({"-q", "--archive-depth", "1", tree.Folder()}, tree.home.Path());
  EXPECT_NE(depth.err.find("'" + tree.Zip() + "!inner.7z' not fully read: archive limit: archives nested more than "
                           "1 deep\n"),
            std::string::npos)
      << depth.err;
  EXPECT_NE(depth.out.find(tree.Zip() + "!bin/tool.exe\n"), std::string::npos) << depth.out;

  // Files only: as before archives were opened, to the byte.
  const CommandResult files = RunScan({"-q", "--no-archives", tree.Folder()}, tree.home.Path());
  EXPECT_EQ(files.status, 1) << files.err;
  EXPECT_EQ(files.err, "");
  // No exclamation mark means that no member is named. With archives closed, the three files are
  // scanned as they are and only tool.exe is listed.
  EXPECT_EQ(files.out.find('!'), std::string::npos) << files.out;
  EXPECT_NE(files.out.find("\nScanned 3 files; 1 suspicious in "), std::string::npos) << files.out;

  // Values out of range or unreadable, limits given together with --no-archives, and limits in
  // modes that do not scan. The depth is refused at 0 and at 11.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--archive-depth", "0"},
           {"--archive-depth", "11"},
           {"--archive-depth", "x"},
           {"--archive-max-bytes", "0"},
           {"--archive-max-bytes", "12X"},
           {"--no-archives", "--archive-depth", "3"},
           {"--no-archives", "--archive-max-bytes", "1M"},
           {"--archive-depth", "3", "--list-rules"},
           {"--archive-max-bytes", "1M", "--quarantined"},
       }) {
    std::vector<std::string> line = args;
    // The last two modes take no folder. Adding one would cause an error of its own and hide the
    // one being tested.
    if (std::find(args.begin(), args.end(), "--quarantined") == args.end() &&
        std::find(args.begin(), args.end(), "--list-rules") == args.end()) {
      line.push_back(tree.Folder());
    }
    const CommandResult run = RunScan(line, tree.home.Path());
    EXPECT_EQ(run.status, 2) << args.front() << " " << args.back();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("drevlin-scan: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Run with --help for more information."), std::string::npos) << run.err;
  }
  const CommandResult bad = RunScan({"--archive-max-bytes", "12X", tree.Folder()}, tree.home.Path());
  EXPECT_NE(bad.err.find("takes a number of bytes above 0, with K, M or G for KiB, MiB or GiB"), std::string::npos)
      << bad.err;
}

TEST(DrevlinScanTest, MembersAreNamedByTheirChainsAndArchivesCounted) {
  ArchiveTree tree;
  const CommandResult table = RunScan({"-q", tree.Folder()}, tree.home.Path());
  ASSERT_EQ(table.status, 1) << table.err;
  // The chain names every archive on the way, so a member of the inner 7z has two exclamation
  // marks in its path.
  for (const std::string& path : {tree.Zip() + "!bin/tool.exe\n", tree.Zip() + "!inner.7z!x.exe\n",
                                  tree.Folder() + "/tool.exe\n"}) {
    EXPECT_NE(table.out.find(path), std::string::npos) << path << table.out;
  }
  // The archive counts once among the files; three archives opened (the
  // 7z inside and the bomb too), two members rated.
  EXPECT_NE(table.out.find("\nScanned 3 files (3 archives opened, 2 members rated); 3 suspicious in "),
            std::string::npos)
      << table.out;
  // The whole of standard error: one line for the bomb and one warning with the totals. An archive
  // not read to its end makes the scan incomplete, but the status stays 1 because something was
  // listed.
  EXPECT_EQ(table.err, "drevlin-scan: '" + tree.Bomb() +
                           "' not fully read: archive limit: members whose data overlap\n"
                           "drevlin-scan: warning: the scan is incomplete: 1 file(s) and 0 folder(s) could not be "
                           "read or fully read\n");
  const CommandResult zh = RunScan({"-q", "--lang", "zh", tree.Folder()}, tree.home.Path());
  EXPECT_NE(zh.out.find("已扫描 3 个文件（打开了 3 个压缩包，评估了 2 个成员）；3 个可疑"), std::string::npos)
      << zh.out;
  EXPECT_NE(zh.err.find("“" + tree.Bomb() + "”未能读完：压缩包限制：成员的数据互相重叠"), std::string::npos)
      << zh.err;
  EXPECT_NE(zh.err.find("无法读取或未能读完"), std::string::npos) << zh.err;

  const CommandResult run = RunScan({"--json", "-q", tree.Folder()}, tree.home.Path());
  ASSERT_EQ(run.status, 1) << run.err;
  const json doc = json::parse(run.out);
  // Keys in sorted order, as every document the scanner writes.
  EXPECT_EQ(doc.dump(2) + "\n", run.out);
  EXPECT_EQ(doc["scanned"], 3);
  EXPECT_EQ(doc["archives"], 3);
  EXPECT_EQ(doc["members_rated"], 2);
  // Looked up by path in the checks below, so these do not depend on the order of the findings.
  std::map<std::string, json> byPath;
  for (const json& f : doc["findings"]) byPath[f["path"]] = f;
  ASSERT_EQ(byPath.size(), 3u) << run.out;
  // The chain as a list, the file on disk first. It spares a reader from splitting the path at
  // exclamation marks, which may also be part of a name.
  EXPECT_EQ(byPath.at(tree.Zip() + "!bin/tool.exe")["container"], json({tree.Zip(), "bin/tool.exe"}));
  EXPECT_EQ(byPath.at(tree.Zip() + "!inner.7z!x.exe")["container"], json({tree.Zip(), "inner.7z", "x.exe"}));
  // A file's finding keeps the fields it always had, and no more.
  std::vector<std::string> keys;
  for (const auto& [key, value] : byPath.at(tree.Folder() + "/tool.exe").items()) keys.push_back(key);
  // The keys come out in sorted order. There is no "container" among them, since this finding is a
  // file and not a member.
  EXPECT_EQ(keys, (std::vector<std::string>{"company", "divisor", "level", "path", "percent", "rules"}));
  EXPECT_EQ(doc["unreadable"],
            json::parse(R"([{"error": "archive limit: members whose data overlap", "folder": false, "path": ")" +
                        tree.Bomb() + R"("}])"));

  // The same member, rated the same, as a JSON line.
  const CommandResult lines = RunScan({"--jsonl", "-q", tree.Folder()}, tree.home.Path());
  std::istringstream in(lines.out);
  std::set<std::string> streamed;
  for (std::string line; std::getline(in, line);) {
    const json parsed = json::parse(line);
    // A line with a path is a finding and must equal the one in the document; the line without one
    // holds the totals.
    if (parsed.contains("path")) {
      EXPECT_EQ(parsed, byPath.at(parsed["path"])) << line;
      streamed.insert(parsed["path"].get<std::string>());
    } else {
      EXPECT_EQ(parsed["archives"], 3);
      EXPECT_EQ(parsed["members_rated"], 2);
    }
  }
  EXPECT_EQ(streamed.size(), 3u);

  // Members are rated by several threads as well, and the report must still be the same bytes.
  for (const char* jobs : {"1", "2", "4"}) {
    EXPECT_EQ(RunScan({"--json", "-q", "--jobs", jobs, tree.Folder()}, tree.home.Path()).out, run.out) << jobs;
  }
}

TEST(DrevlinScanTest, ExplainRatesAMemberAsTheScanAndListsAnArchive) {
  ArchiveTree tree;
  // A member is rated as the same bytes would be as a file of its name.
  const std::string file = tree.root.Write("alone/tool.exe", PeImageBuilder::Dropper().Build()).string();
  const std::string member = tree.Zip() + "!bin/tool.exe";
  // The zip holds the same image under the same file name, so the two explanations may differ in
  // nothing but the path at their top.
  const CommandResult asMember = RunScan({"--explain", member}, tree.home.Path());
  const CommandResult asFile = RunScan({"--explain", file}, tree.home.Path());
  ASSERT_EQ(asMember.status, 1) << asMember.err;
  EXPECT_EQ(asMember.err, "");
  EXPECT_EQ(asMember.out.substr(0, member.size() + 1), member + "\n");
  // Each output is compared from behind its own first path, whose lengths differ.
  EXPECT_EQ(asMember.out.substr(member.size()), asFile.out.substr(file.size())) << asMember.out;
  EXPECT_NE(asMember.out.find("rules that fired:"), std::string::npos) << asMember.out;

  // An archive that could not be read to its end is explained as such and does not turn the status
  // into 2; the listed members of the first one give 1.
  const CommandResult archive = RunScan({"--explain", tree.Zip(), tree.Bomb()}, tree.home.Path());
  EXPECT_EQ(archive.status, 1) << archive.err;
  std::size_t at = 0;
  for (const std::string& part :
       {tree.Zip() + "\n  outcome: an archive, read to its end\n  members that may be images (2):\n",
        std::string("    bin/tool.exe: listed, medium, "), std::string("    inner.7z!x.exe: listed, low, 5 %\n"),
        std::string("  (--explain ARCHIVE!MEMBER shows the rules a member fired)\n"),
        tree.Bomb() + "\n  outcome: an archive, not fully read ('" + tree.Bomb() +
            "': archive limit: members whose data overlap)\n  no member may be an image"}) {
    // Searches onward from the last piece found, so the pieces have to come in this order, the
    // first archive before the second.
    at = archive.out.find(part, at);
    ASSERT_NE(at, std::string::npos) << "'" << part << "' missing or out of order in:\n" << archive.out;
  }

  // Tells apart a member that does not exist, a file that is no archive, an archive that is
  // missing, and a member beyond the depth limit. In the last case the message names the inner
  // archive that was not opened.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } failures[] = {
      {{tree.Zip() + "!nope.exe"},
       "drevlin-scan: cannot rate '" + tree.Zip() + "!nope.exe': it is no archive, or holds no executable member of "
       "that name\n"},
      {{tree.Folder() + "/tool.exe!x.exe"},
       "drevlin-scan: cannot rate '" + tree.Folder() + "/tool.exe!x.exe': it is no archive, or holds no executable "
       "member of that name\n"},
      {{tree.Folder() + "/gone.zip!x.exe"},
       "drevlin-scan: cannot open '" + tree.Folder() + "/gone.zip!x.exe' as a file: it does not exist\n"},
      {{"--archive-depth", "1", tree.Zip() + "!inner.7z!x.exe"},
       "drevlin-scan: '" + tree.Zip() + "!inner.7z' not fully read: archive limit: archives nested more than 1 "
       "deep\n"},
  };
  for (const auto& f : failures) {
    std::vector<std::string> args{"--explain"};
    args.insert(args.end(), f.args.begin(), f.args.end());
    const CommandResult run = RunScan(args, tree.home.Path());
    EXPECT_EQ(run.status, 2) << f.args.back();
    EXPECT_EQ(run.err, f.err);
  }
  // Without archives a member's name is only a name.
  EXPECT_NE(RunScan({"--explain", "--no-archives", member}, tree.home.Path()).err.find("as a file: it does not exist"),
            std::string::npos);
}

TEST(DrevlinScanTest, NamesInsideArchivesAreEscapedOnTheTerminalAndExactInJson) {
  using testing::ArchiveForm;
  using testing::WriteArchive;
  TempFolder root, home;
  // An escape sequence, a right-to-left override and a byte that is no UTF-8.
  const std::string evil = "x\x1b[31m\xe2\x80\xae\xff.exe";
  const std::string shown = "x\\x1B[31m\\u202E\\xFF.exe";
  // The name of an inner archive that carries a sequence for setting a terminal's title. That
  // archive is encrypted, so its name reaches the output through a message on standard error and
  // not through the table.
  const std::string locked = "s\x1b]0;t\x07.zip";
  const auto secret = WriteArchive(ArchiveForm::kZip, {{"x.exe", PeImageBuilder::Dropper().Build()}}, "pw");
  root.Write("a.cpio", WriteArchive(ArchiveForm::kCpio, {{evil, PeImageBuilder::Dropper().Build()}, {locked, secret}}));
  const std::string archive = root.Path().string() + "/a.cpio";

  const CommandResult table = RunScan({"-q", root.Path().string()}, home.Path());
  EXPECT_NE(table.out.find(archive + "!" + shown + "\n"), std::string::npos) << table.out;
  EXPECT_NE(table.err.find("'" + archive + "!s\\x1B]0;t\\x07.zip!x.exe' not fully read: encrypted: members not read"),
            std::string::npos)
      << table.err;
  const CommandResult explained = RunScan({"--explain", archive}, home.Path());
  EXPECT_NE(explained.out.find("    " + shown + ": listed"), std::string::npos) << explained.out;
  // Both runs are searched for the raw bytes, since the table and the explanation print member
  // names separately.
  for (const CommandResult* run : {&table, &explained}) {
    EXPECT_EQ(run->out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run->err.find('\x1b'), std::string::npos);
    EXPECT_EQ(run->out.find("\xe2\x80\xae"), std::string::npos);
  }

  const CommandResult run = RunScan({"--json", "-q", root.Path().string()}, home.Path());
  // Checked access: with no findings, at() throws and the test fails with a clear reason.
  const json finding = json::parse(run.out)["findings"].at(0);
  std::vector<std::uint8_t> exact(evil.begin(), evil.end());
  std::vector<std::uint8_t> disk(archive.begin(), archive.end());
  // Both parts of the chain are given as lists of bytes, although only the member's name is no
  // UTF-8. A reader therefore does not have to mix two forms.
  EXPECT_EQ(finding["container_bytes"], json({disk, exact}));
  const std::string whole = archive + "!" + evil;
  EXPECT_EQ(finding["path_bytes"], json(std::vector<std::uint8_t>(whole.begin(), whole.end())));
  // This name has control characters but is valid UTF-8, so its ordinary path field already holds
  // it exactly.
  EXPECT_EQ(json::parse(run.out)["unreadable"].at(0)["path"], archive + "!" + locked + "!x.exe");
}

}  // namespace
}  // namespace drevlin::cli
