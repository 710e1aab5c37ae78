// drevlin-scan --watch end to end: the built program watching a folder,
// files written into it as a download would land, and the program ended as
// a user or the system ends it. What lands is waited for (a generous while,
// so a fault fails rather than hangs); nothing is timed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin::cli {
namespace {

namespace fs = std::filesystem;
using drevlin::testing::PeImageBuilder;
using drevlin::testing::ReadBytes;
using drevlin::testing::TempFolder;
using nlohmann::json;

std::string Slurp(const fs::path& path) {
  const auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

// drevlin-scan running with `args`, HOME at `home`, its output captured in
// files; ended (and waited for) by End(), or killed when the test fails.
class Running {
 public:
  Running(const std::vector<std::string>& args, const fs::path& home) {
    outPath_ = capture_.Path() / "out";
    errPath_ = capture_.Path() / "err";
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(DREVLIN_SCAN_BINARY)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(DREVLIN_SCAN_BINARY, argv.data());
      ::_exit(127);
    }
  }
  ~Running() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  std::string Out() const { return Slurp(outPath_); }
  std::string Err() const { return Slurp(errPath_); }

  // Waits until `ready` holds of the output so far; false after a long
  // while, or once the program ended.
  bool AwaitOut(const std::function<bool(const std::string&)>& ready) const {
    return Await([&] { return ready(Out()); });
  }
  bool AwaitErr(const std::string& text) const {
    return Await([&] { return Err().find(text) != std::string::npos; });
  }

  // Sends `signal` and waits for the program to end: its exit status.
  int End(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  bool Await(const std::function<bool()>& ready) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ready()) {
      if (std::chrono::steady_clock::now() > until || Ended()) return ready();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // Whether the program has ended, leaving it for End() to collect.
  bool Ended() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
  }

  TempFolder capture_;
  fs::path outPath_;
  fs::path errPath_;
  pid_t pid_ = -1;
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::vector<std::uint8_t> kListed = PeImageBuilder::Dropper().Build();

// Files land in a new folder below the watched one and under a partial
// name renamed when done; each listed one gets its row as it is rated,
// nothing else does. Ctrl-C ends the watch with 130 and the totals.
TEST(DrevlinWatchTest, ListsWhatLandsAndCtrlCEndsWithTheTotals) {
  TempFolder watched, home;
  Running scan({"--watch", watched.Path().string()}, home.Path());
  ASSERT_TRUE(scan.AwaitErr("watching '" + watched.Path().string() + "'")) << scan.Err();

  watched.Write("new/sub/drop.exe", kListed);
  watched.Write("notes.txt", std::string_view("plain text"));
  watched.Write("setup.exe.part", kListed);
  ASSERT_TRUE(scan.AwaitOut([](const std::string& out) { return Has(out, "drop.exe"); })) << scan.Err();
  fs::rename(watched.Path() / "setup.exe.part", watched.Path() / "setup.exe");
  ASSERT_TRUE(scan.AwaitOut([](const std::string& out) { return Has(out, "setup.exe"); })) << scan.Err();

  EXPECT_EQ(scan.End(SIGINT), 130);
  const std::string row = "%  medium  " + std::string(26, ' ');
  EXPECT_EQ(scan.Out(), "    28" + row + (watched.Path() / "new/sub/drop.exe").string() + "\n    28" + row +
                            (watched.Path() / "setup.exe").string() +
                            "\nWatch ended: rated 3 file(s); 2 listed, 0 marked safe, 0 quarantined, 0 could not be "
                            "read.\n");
}

// With --jsonl each listed file is the scan's JSON line, and the totals
// end the stream as one more; SIGTERM ends the watch with 0.
TEST(DrevlinWatchTest, JsonLinesAndSigtermEndsWithZero) {
  TempFolder watched, home;
  Running scan({"--watch", "--jsonl", "--lang", "zh", watched.Path().string()}, home.Path());
  ASSERT_TRUE(scan.AwaitErr("正在监视")) << scan.Err();
  watched.Write("drop.exe", kListed);
  ASSERT_TRUE(scan.AwaitOut([](const std::string& out) { return Has(out, "drop.exe"); })) << scan.Err();
  EXPECT_EQ(scan.End(SIGTERM), 0);

  std::istringstream lines(scan.Out());
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  const json finding = json::parse(line);
  EXPECT_EQ(finding["path"], (watched.Path() / "drop.exe").string());
  EXPECT_EQ(finding["level"], "medium");
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(json::parse(line),
            json::parse(R"({"allowed":0,"interrupted":false,"listed":1,"quarantined":0,"rated":1,"unreadable":0})"));
  EXPECT_FALSE(std::getline(lines, line));
  EXPECT_TRUE(Has(scan.Err(), "监视结束：已评估 1 个文件；1 个列出")) << scan.Err();
}

// --quarantine moves each listed file as it is rated, through the
// journaled quarantine, and says so; what is not listed stays. Watching
// the home folder, the quarantine folder made there after the watch began
// is left alone: what another run moves into it is not rated (nor moved).
TEST(DrevlinWatchTest, QuarantineMovesEachListedFileAsItIsRated) {
  TempFolder home, scanned;
  Running scan({"--watch", "--quarantine", home.Path().string()}, home.Path());
  ASSERT_TRUE(scan.AwaitErr("watching")) << scan.Err();
  home.Write("in/drop.exe", kListed);
  home.Write("in/notes.txt", std::string_view("plain text"));
  const std::string vault = (home.Path() / "Virus-Quarantine").string();
  const auto moved = [&](const std::string& name) {
    return "quarantined: " + (home.Path() / "in" / name).string() + " -> " + vault + "/" + name + "\n";
  };
  ASSERT_TRUE(scan.AwaitOut([&](const std::string& out) { return Has(out, moved("drop.exe")); })) << scan.Err();
  // Another Drevlin moves a file the watch never rated into the quarantine.
  scanned.Write("other.exe", kListed);
  Running other({"-q", "--quarantine", scanned.Path().string()}, home.Path());
  other.AwaitErr("\n");
  EXPECT_EQ(other.End(0), 1);
  ASSERT_TRUE(fs::exists(home.Path() / "Virus-Quarantine/other.exe"));
  // Later than anything landing in the quarantine folder.
  home.Write("in/after.exe", kListed);
  ASSERT_TRUE(scan.AwaitOut([&](const std::string& out) { return Has(out, moved("after.exe")); })) << scan.Err();
  EXPECT_EQ(scan.End(SIGTERM), 0);

  EXPECT_FALSE(fs::exists(home.Path() / "in/drop.exe"));
  EXPECT_TRUE(fs::exists(home.Path() / "in/notes.txt"));
  EXPECT_EQ(ReadBytes(vault + "/drop.exe"), kListed);
  EXPECT_TRUE(Has(Slurp(vault + "/manifest.jsonl"), "\"path\":\"" + (home.Path() / "in/drop.exe").string() + "\""));
  const std::string out = scan.Out();
  EXPECT_FALSE(Has(out, "medium  " + std::string(26, ' ') + vault)) << out;
  EXPECT_TRUE(Has(out, "2 listed, 0 marked safe, 2 quarantined")) << out;
}

// Content marked safe is rated but not listed, what the exclusions name is
// left alone, and a list changed while the watch runs counts from the next
// file on.
TEST(DrevlinWatchTest, WhatIsMarkedSafeOrExcludedIsNotListed) {
  TempFolder watched, home, elsewhere;
  const auto allow = [&](const fs::path& file) {
    Running marking({"--allow", file.string()}, home.Path());
    marking.AwaitErr("\n");
    return marking.End(0);
  };
  const std::vector<std::uint8_t> other = PeImageBuilder::Typical().Build();
  ASSERT_EQ(allow(elsewhere.Write("safe.exe", kListed)), 0);
  Running scan({"--watch", "--exclude", "skip/", watched.Path().string()}, home.Path());
  ASSERT_TRUE(scan.AwaitErr("watching")) << scan.Err();
  watched.Write("skip/drop.exe", kListed);
  watched.Write("drop.exe", kListed);
  watched.Write("other.exe", other);
  ASSERT_TRUE(scan.AwaitOut([](const std::string& out) { return Has(out, "other.exe"); })) << scan.Err();
  ASSERT_EQ(allow(elsewhere.Write("other.exe", other)), 0);
  // Its content, marked safe meanwhile, lands again; so does other content.
  watched.Write("again.exe", other);
  std::vector<std::uint8_t> changed = other;
  changed.resize(changed.size() + 16);
  watched.Write("new.exe", changed);
  ASSERT_TRUE(scan.AwaitOut([](const std::string& out) { return Has(out, "new.exe"); })) << scan.Err();
  EXPECT_EQ(scan.End(SIGTERM), 0);
  const std::string out = scan.Out();
  EXPECT_FALSE(Has(out, "drop.exe")) << out;
  EXPECT_FALSE(Has(out, "again.exe")) << out;
  EXPECT_TRUE(Has(out, "rated 4 file(s); 2 listed, 2 marked safe")) << out;
}

// What cannot be watched is said, and with nothing left to watch the
// program ends with 2; options that make no sense for a watch are refused.
TEST(DrevlinWatchTest, NothingToWatchIsAnError) {
  TempFolder home;
  const fs::path missing = home.Path() / "gone";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--watch"}, "--watch needs at least one folder DIR"},
      {{"--watch", missing.string()}, "cannot watch '" + missing.string() + "': it does not exist"},
      {{"--watch", (home.Path() / "Virus-Quarantine").string()}, "cannot watch the quarantine folder"},
      {{"--watch", "--json", home.Path().string()}, "--json excludes --watch"},
      {{"--jsonl", "--quarantine", home.Path().string()}, "--jsonl goes with --quarantine only when watching"},
  };
  fs::create_directories(home.Path() / "Virus-Quarantine");
  for (const auto& c : cases) {
    Running scan(c.args, home.Path());
    scan.AwaitErr("\n");  // ends by itself
    const std::string err = scan.Err();
    EXPECT_EQ(scan.End(0), 2) << err;
    EXPECT_TRUE(Has(err, c.err)) << err;
  }
}

}  // namespace
}  // namespace drevlin::cli
