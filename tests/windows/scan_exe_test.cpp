// drevlin-scan.exe started as cmd.exe starts it, from a raw command line,
// with its output in files: paths typed and shown as Windows users write
// them, relative names the system's own normalisation would change, and the
// console's code page as it was before.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "archive/archive_fixture.h"
#include "platform/config_folder.h"
#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "support/pe_image_builder.h"
#include "win32_fixture.h"

namespace drevlin::testing {
namespace {

std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// drevlin-scan.exe of this build: tests\windows\ -> src\cli\.
std::wstring ScanExe() {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  for (int up = 0; up < 3; ++up) path.erase(path.find_last_of(L'\\'));
  return path + L"\\src\\cli\\drevlin-scan.exe";
}

std::string ReadAll(const std::wstring& path) {
  win32::UniqueHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
  std::string out;
  char buffer[4096];
  DWORD got = 0;
  while (file.Valid() && ::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  return out;
}

struct ScanRun {
  DWORD status = 0;
  std::string out, err;
};

// Runs `arguments` after the program's quoted name, exactly as written, in
// `folder`, with the console this process has (if any).
ScanRun RunScan(const std::string& arguments, const std::string& folder, const WinTempFolder& outputs) {
  const std::wstring outPath = win32::LongPath(outputs.Path() + "out.txt");
  const std::wstring errPath = win32::LongPath(outputs.Path() + "err.txt");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  win32::UniqueHandle out(::CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
  win32::UniqueHandle err(::CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = out.Get();
  startup.hStdError = err.Get();
  std::wstring line = L"\"" + ScanExe() + L"\" " + win32::ToWide(arguments);
  const std::wstring current = win32::ToWide(folder);
  PROCESS_INFORMATION process{};
  ScanRun run;
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, current.c_str(), &startup, &process)) {
    ADD_FAILURE() << "cannot start drevlin-scan.exe: " << ::GetLastError();
    return run;
  }
  ::WaitForSingleObject(process.hProcess, 60000);
  ::GetExitCodeProcess(process.hProcess, &run.status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  out = {};
  err = {};
  run.out = ReadAll(outPath);
  run.err = ReadAll(errPath);
  return run;
}

class ScanExeTest : public ::testing::Test {
 protected:
  WinTempFolder tree, outputs;
  const std::string dropper = AsText(PeImageBuilder::Dropper().Build());
};

// The table and the error lines print '\' as itself, a folder completed by
// the shell ("...\sp ace\") is the folder meant with the next option still an
// option, and a root typed with '/' gives paths with '\' only.
TEST_F(ScanExeTest, PathsAreTypedAndShownAsWindowsWritesThem) {
  tree.Write("sp ace\\setup.exe", dropper);
  const std::string folder = tree.Path() + "sp ace\\";

  ScanRun run = RunScan("\"" + folder + "\" --quiet", tree.Path(), outputs);
  EXPECT_EQ(run.status, 1u) << run.err;
  EXPECT_NE(run.out.find(folder + "setup.exe"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\\\\"), std::string::npos) << run.out;

  std::string slashed = folder;
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  run = RunScan("--quiet \"" + slashed + "\"", tree.Path(), outputs);
  EXPECT_EQ(run.status, 1u) << run.err;
  EXPECT_NE(run.out.find(folder + "setup.exe"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('/'), std::string::npos) << run.out;

  run = RunScan("--quiet \"" + tree.Path() + "gone\\\"", tree.Path(), outputs);
  EXPECT_EQ(run.status, 2u);
  EXPECT_NE(run.err.find("'" + tree.Path() + "gone\\': it does not exist"), std::string::npos) << run.err;
  run = RunScan("--explain \"" + tree.Path() + "gone.exe\"", tree.Path(), outputs);
  EXPECT_EQ(run.status, 2u);
  EXPECT_NE(run.err.find("'" + tree.Path() + "gone.exe' as a file: it does not exist"), std::string::npos) << run.err;
}

// Relative paths keep every name as it is: a trailing dot or space and a
// device name are real names that only the \\?\ form reaches.
TEST_F(ScanExeTest, RelativePathsKeepNamesTheSystemWouldChange) {
  const char* names[] = {"dir.\\a.exe", "reserved\\CON", "trailing\\space.exe ", "AUX\\b.exe", "sp \\c.exe"};
  for (const char* name : names) tree.Write(name, dropper);
  std::string arguments = "--explain";
  for (const char* name : names) arguments += std::string(" \"") + name + "\"";
  arguments += " sub\\..\\dir.\\.\\a.exe";
  const ScanRun run = RunScan(arguments, tree.Path(), outputs);
  EXPECT_EQ(run.status, 1u) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find("cannot"), std::string::npos) << run.out;

  const ScanRun scan = RunScan("--quiet .", tree.Path(), outputs);
  EXPECT_EQ(scan.status, 1u) << scan.err;
  EXPECT_EQ(scan.err, "");
  for (const char* name : names) EXPECT_NE(scan.out.find(std::string(".\\") + name), std::string::npos) << name;
}

// Windows has no manual pages: the help names the README; and the parser's
// own errors start with the program's name as ours do.
TEST_F(ScanExeTest, HelpNamesTheReadmeAndErrorsNameTheProgram) {
  const ScanRun help = RunScan("--help", tree.Path(), outputs);
  EXPECT_EQ(help.status, 0u) << help.err;
  EXPECT_NE(help.out.find("README"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("man drevlin-scan"), std::string::npos) << help.out;
  const ScanRun wrong = RunScan("--json --jsonl .", tree.Path(), outputs);
  EXPECT_EQ(wrong.status, 2u);
  EXPECT_EQ(wrong.err.rfind("drevlin-scan: ", 0), 0u) << wrong.err;
}

// Marked safe from the console: a file, and a member typed with '\\' as
// cmd.exe users type it (findings print its names with '/'), are hidden by
// the next scan. The first change of the list removes the write temporary
// a crash left in %APPDATA%\\Drevlin, which its lock proves stale.
TEST_F(ScanExeTest, FilesMarkedSafeAreHiddenAndAStaleWriteIsRemoved) {
  const auto config = ConfigFolderPath();
  ASSERT_TRUE(config);
  // This run's own Wine prefix: the folder and its list go again at the end.
  const bool existed = EntryExists(*config);
  ::CreateDirectoryW(win32::LongPath(*config).c_str(), nullptr);
  const std::string list = *config + "\\allowed.txt";
  ASSERT_FALSE(EntryExists(list)) << "a list left from elsewhere";
  const std::string stale = *config + "\\.drevlin-write.0a1b2c3d4e";
  {
    win32::UniqueHandle file(::CreateFileW(win32::LongPath(stale).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_HIDDEN, nullptr));
    ASSERT_TRUE(file.Valid()) << ::GetLastError();
  }

  std::vector<std::uint8_t> other = PeImageBuilder::Typical().Build();
  other.push_back('x');  // other content, still listed
  tree.Write("low.exe", AsText(PeImageBuilder::Typical().Build()));
  tree.Write("tools.zip", AsText(WriteArchive(ArchiveForm::kZip, {{"bin/drop.exe", PeImageBuilder::Dropper().Build()},
                                                                  {"bin/other.exe", other}})));
  const ScanRun allow = RunScan("--allow low.exe tools.zip!bin\\drop.exe --note kept", tree.Path(), outputs);
  EXPECT_EQ(allow.status, 0u) << allow.err;
  EXPECT_NE(allow.out.find("allowed: low.exe (sha256 "), std::string::npos) << allow.out;
  EXPECT_NE(allow.out.find("allowed: tools.zip!bin\\drop.exe (sha256 "), std::string::npos) << allow.out;
  EXPECT_FALSE(EntryExists(stale));

  const ScanRun scan = RunScan("--json --quiet .", tree.Path(), outputs);
  EXPECT_EQ(scan.status, 1u) << scan.err;
  EXPECT_NE(scan.out.find("\"allowed\": 2,"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("\"suspicious\": 1,"), std::string::npos) << scan.out;
  EXPECT_NE(scan.out.find("tools.zip!bin/other.exe"), std::string::npos) << scan.out;
  EXPECT_EQ(scan.out.find("drop.exe"), std::string::npos) << scan.out;

  ::DeleteFileW(win32::LongPath(list).c_str());
  ::DeleteFileW(win32::LongPath(*config + "\\.drevlin-lock").c_str());
  if (!existed) ::RemoveDirectoryW(win32::LongPath(*config).c_str());
}

// The console is left in the code page it had.
TEST_F(ScanExeTest, ConsoleCodePageIsRestored) {
  // A console of this test's own, which the program shares.
  ::FreeConsole();
  if (!::AllocConsole()) GTEST_SKIP() << "no console: " << ::GetLastError();
  // Wine's console keeps code pages only when it can open its window.
  if (!::SetConsoleOutputCP(437)) GTEST_SKIP() << "the console takes no code page here";
  const UINT before = ::GetConsoleOutputCP();
  ASSERT_EQ(before, 437u);
  RunScan("--list-rules", tree.Path(), outputs);
  EXPECT_EQ(::GetConsoleOutputCP(), before);
  RunScan("--quiet \"" + tree.Path() + "\"", tree.Path(), outputs);
  EXPECT_EQ(::GetConsoleOutputCP(), before);
}

}  // namespace
}  // namespace drevlin::testing
