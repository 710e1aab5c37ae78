// The Windows platform layer, under Wine or Windows: the log's GBK bytes,
// UTF-8/UTF-16 paths, long paths, names outside the ANSI code page, locked
// files, real attributes and moves that never replace.
#include <windows.h>

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "platform/attributes.h"
#include "platform/folder.h"
#include "platform/gbk_text.h"
#include "platform/move_file.h"
#include "platform/read_only_file.h"
#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "scan/rate_file.h"
#include "rating/work_buffer.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"
#include "support/pe_image_builder.h"
#include "win32_fixture.h"

namespace drevlin::testing {
namespace {

std::string Hex(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    char h[3];
    std::snprintf(h, sizeof h, "%02x", static_cast<unsigned char>(c));
    out += h;
  }
  return out;
}

std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The bytes glibc's iconv gives (GBK, else GB18030), which the Linux log has.
TEST(GbkText, SameBytesAsTheLinuxLog) {
  const struct {
    const char* utf8;
    const char* hex;
  } cases[] = {
      {"tolbrin.log\r\n", "746f6c6272696e2e6c6f670d0a"},
      {"中文", "d6d0cec4"},
      {"€", "a2e3"},              // GB18030's euro, not code page 936's 0x80
      {"·", "a1a4"},
      {"¥", "81308436"},          // outside GBK: GB18030's four-byte form
      {"ㄱ", "8139a933"},         // Korean letters are outside GBK
      {"한", "83368433"},
      {"😀", "9439fc36"},         // beyond the BMP
      {"\xee\x97\xa5", "a3a0"},   // U+E5E5, private use
      {"\xee\x9e\x8d", "ee9e8d"}, // U+E78D: neither has it; kept as UTF-8
      {"a\xff" "b", "61ff62"},    // a byte that is no UTF-8 passes through
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(EncodeGbk(c.utf8)), c.hex) << c.utf8;
}

TEST(WideText, EveryWindowsNameComesBackUnchanged) {
  const std::wstring names[] = {L"plain.exe", L"\x8868\x60c5\xd83d\xde00 \xd55c.exe", L"lone\xd800surrogate",
                                L"\xdc00" L"first"};
  for (const auto& name : names) EXPECT_EQ(win32::ToWide(win32::FromWide(name)), name);
  EXPECT_EQ(win32::ToWide("a\xff" "b"), L"a\xfffd" L"b");
}

TEST(LongPath, Forms) {
  EXPECT_EQ(win32::LongPath("C:\\a\\b"), L"\\\\?\\C:\\a\\b");
  EXPECT_EQ(win32::LongPath("C:/a//b/"), L"\\\\?\\C:\\a\\b\\");
  EXPECT_EQ(win32::LongPath("C:\\a\\name. "), L"\\\\?\\C:\\a\\name. ");  // kept: the file has that name
  EXPECT_EQ(win32::LongPath("\\\\server\\share\\x"), L"\\\\?\\UNC\\server\\share\\x");
  EXPECT_EQ(win32::LongPath("\\\\?\\C:\\x"), L"\\\\?\\C:\\x");
  EXPECT_EQ(win32::LongPath("C:\\a\\.\\b\\..\\..\\..\\c. \\AUX"), L"\\\\?\\C:\\c. \\AUX");  // never above the root
  EXPECT_EQ(win32::LongPath("\\\\server\\share\\..\\x"), L"\\\\?\\UNC\\server\\share\\x");
}

// A relative path is joined to the current folder on the text: the names
// Windows' own normalisation trims or turns into devices are kept.
TEST(LongPath, RelativeFormsKeepEveryName) {
  wchar_t current[MAX_PATH] = {};
  const DWORD size = ::GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_GT(size, 2u);
  std::wstring base(current, size);
  if (base.back() != L'\\') base += L'\\';
  const std::wstring root = base.substr(0, 3);  // "X:\"
  const struct {
    std::string path;
    std::wstring expected;
  } cases[] = {
      {"dir.\\a.exe", L"\\\\?\\" + base + L"dir.\\a.exe"},
      {"reserved\\CON", L"\\\\?\\" + base + L"reserved\\CON"},
      {"trailing/space.exe ", L"\\\\?\\" + base + L"trailing\\space.exe "},
      {".\\sp \\x\\..\\AUX", L"\\\\?\\" + base + L"sp \\AUX"},
      {"\\top.", L"\\\\?\\" + root + L"top."},
      {std::string(1, static_cast<char>(root[0])) + ":rel.", L"\\\\?\\" + base + L"rel."},
  };
  for (const auto& c : cases) EXPECT_EQ(win32::LongPath(c.path), c.expected) << c.path;
  EXPECT_EQ(win32::LongPath("."), L"\\\\?\\" + base.substr(0, base.size() > 3 ? base.size() - 1 : 3));
}

// Files under such names are reached through the relative path.
TEST(LongPath, RelativePathsReachTheFilesThemselves) {
  WinTempFolder folder;
  const std::string image = AsText(PeImageBuilder::Dropper().Build());
  const char* names[] = {"dir.\\a.exe", "AUX\\b.exe", "sp \\c.exe ", "reserved\\CON"};
  for (const char* name : names) folder.Write(name, image);
  wchar_t previous[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryW(win32::ToWide(folder.Path()).c_str()));
  auto buffer = WorkBuffer::Allocate();
  for (const char* name : names) {
    EXPECT_TRUE(RateFile(name, *buffer).Listed()) << name;
    const std::string parent(name, std::string_view(name).find('\\') + 1);
    const auto opened = Folder::Open(parent);
    EXPECT_TRUE(opened) << parent << ": " << (opened ? "" : opened.error().system.message());
  }
  ::SetCurrentDirectoryW(previous);
}

class PlatformWin32Test : public ::testing::Test {
 protected:
  WinTempFolder folder;
  const std::string image = AsText(PeImageBuilder::Dropper().Build());
};

// A path of 300+ characters and a name outside every ANSI code page are
// listed, read, rated and moved.
TEST_F(PlatformWin32Test, LongPathsAndUnicodeNames) {
  std::string deep;
  while (deep.size() < 300) deep += std::string(50, 'd') + "\\";
  const std::string names[] = {deep + "far.exe", "表情😀 한국어.exe"};
  for (const std::string& name : names) {
    const std::string path = folder.Write(name, image);
    ASSERT_GT(path.size(), 0u);
    auto file = ReadOnlyFile::Open(path);
    ASSERT_TRUE(file) << path;
    EXPECT_EQ(file->Size(), image.size());

    auto buffer = WorkBuffer::Allocate();
    const Verdict verdict = RateFile(path, *buffer);
    EXPECT_TRUE(verdict.Listed()) << path;

    const std::string moved = path + ".moved";
    EXPECT_TRUE(RenameNoReplace(path, moved)) << path;
    EXPECT_FALSE(EntryExists(path));
    EXPECT_TRUE(EntryExists(moved));
  }

  auto listing = Folder::Open(folder.Path());
  ASSERT_TRUE(listing) << listing.error().system.message();
  const auto listed = listing->Names();
  ASSERT_TRUE(listed);
  EXPECT_NE(std::find(listed->begin(), listed->end(), "表情😀 한국어.exe.moved"), listed->end());
}

// A file another program holds without sharing is not readable: rated as
// "cannot open", counted and skipped, never an error box.
TEST_F(PlatformWin32Test, LockedFileCannotBeOpened) {
  const std::string path = folder.Write("locked.exe", image);
  win32::UniqueHandle lock(::CreateFileW(win32::LongPath(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(lock.Valid());
  EXPECT_FALSE(ReadOnlyFile::Open(path));
  auto buffer = WorkBuffer::Allocate();
  EXPECT_EQ(RateFile(path, *buffer).outcome, RatingOutcome::kCannotOpen);
}

// A region another program locked reads as an error: the file is
// unreadable, with the reason, never rated on the zeros the failed read left.
TEST_F(PlatformWin32Test, ARegionLockedByAnotherProgramMakesTheFileUnreadable) {
  const std::string path = folder.Write("region.exe", image);
  win32::UniqueHandle other(::CreateFileW(win32::LongPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(other.Valid());
  // The section table and beyond; the first bytes stay readable.
  OVERLAPPED at{};
  at.Offset = 0x100;
  ASSERT_TRUE(::LockFileEx(other.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 0x10000, 0, &at));
  {
    // Wine takes the lock but does not refuse reads of the region.
    win32::UniqueHandle probe(::CreateFileW(win32::LongPath(path).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    char byte = 0;
    DWORD got = 0;
    OVERLAPPED where{};
    where.Offset = 0x100;
    if (probe.Valid() && ::ReadFile(probe.Get(), &byte, 1, &got, &where) && got == 1) {
      ::UnlockFileEx(other.Get(), 0, 0x10000, 0, &at);
      GTEST_SKIP() << "this system does not refuse reads of a locked region";
    }
  }

  auto file = ReadOnlyFile::Open(path);
  ASSERT_TRUE(file);
  std::vector<std::uint8_t> out(0x200);
  EXPECT_FALSE(file->ReadAt(0, out));
  auto buffer = WorkBuffer::Allocate();
  EXPECT_EQ(RateFile(path, *buffer).outcome, RatingOutcome::kCannotOpen);

  const std::string root = folder.Path();
  ScanSession session(ScanOptions{.writeLog = false});
  ScanObserver observer;
  session.Run(root.back() == '\\' ? root : root + "\\", *buffer, observer);
  const ScanSummary summary = session.Summary();
  ASSERT_EQ(summary.unreadable.size(), 1u);
  EXPECT_EQ(summary.unreadable[0].path.substr(summary.unreadable[0].path.size() - 10), "region.exe");
  EXPECT_TRUE(summary.unreadable[0].error.system);
  EXPECT_EQ(summary.suspicious, 0);
  ::UnlockFileEx(other.Get(), 0, 0x10000, 0, &at);
}

TEST_F(PlatformWin32Test, AttributesAreTheRealBits) {
  const std::string path = folder.Write("plain.exe", image);
  EXPECT_EQ(QueryAttributes(path) & (kAttrHidden | kAttrReadOnly), 0u);
  ASSERT_TRUE(::SetFileAttributesW(win32::LongPath(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(QueryAttributes(path) & (kAttrHidden | kAttrReadOnly), kAttrHidden | kAttrReadOnly);
  EXPECT_EQ(QueryAttributes(folder.Path() + "missing.exe"), kAttrQueryFailed);
  EXPECT_NE(QueryAttributes(folder.Path()) & kAttrDirectory, 0u);
}

TEST_F(PlatformWin32Test, MoveNeverReplaces) {
  const std::string source = folder.Write("a.exe", "source");
  const std::string taken = folder.Write("b.exe", "taken");
  const Status renamed = RenameNoReplace(source, taken);
  ASSERT_FALSE(renamed);
  EXPECT_TRUE(renamed.error().Is(std::errc::file_exists));
  EXPECT_TRUE(EntryExists(source));
  auto kept = ReadOnlyFile::Open(taken);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Size(), 5u);
}

TEST_F(PlatformWin32Test, FolderIdentityFollowsTheFolderNotThePath) {
  folder.Write("sub\\x.txt", "x");
  const auto viaBackslash = IdentifyFolder(folder.Path() + "sub");
  const auto viaSlash = IdentifyFolder(folder.Path() + "sub/");
  const auto parent = IdentifyFolder(folder.Path());
  ASSERT_TRUE(viaBackslash && viaSlash && parent);
  EXPECT_EQ(*viaBackslash, *viaSlash);
  EXPECT_NE(*viaBackslash, *parent);
  EXPECT_FALSE(IdentifyFolder(folder.Path() + "sub\\x.txt"));
}

}  // namespace
}  // namespace drevlin::testing
