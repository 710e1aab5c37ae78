// Files landing in a watched folder on Windows: written through the wide
// API, a download renamed from its partial name in a folder made for it,
// each said and handed on once it holds still, the partial name never.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#undef ReplaceFile

#include "platform/folder_watch.h"
#include "platform/win32/long_path.h"
#include "scan/landing_files.h"
#include "support/error_print.h"
#include "win32_fixture.h"

namespace drevlin::testing {
namespace {

void WriteWide(const std::string& path, std::string_view bytes) {
  HANDLE file = ::CreateFileW(win32::LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  EXPECT_TRUE(::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  ::CloseHandle(file);
}

TEST(FolderWatchWin32Test, FilesLandingInAWatchedFolderAreHandedOnOnceTheyHoldStill) {
  WinTempFolder tmp;
  auto stop = WatchStop::Make();
  ASSERT_TRUE(stop);
  auto watch = FolderWatch::Open(tmp.Path(), *stop);
  ASSERT_TRUE(watch) << watch.error();
  FolderLook look(watch->Root());
  LandingFiles landing(look);

  WriteWide(tmp.Path() + "a.exe", "written and closed");
  ASSERT_TRUE(::CreateDirectoryW(win32::LongPath(tmp.Path() + "dl").c_str(), nullptr));
  WriteWide(tmp.Path() + "dl\\b.exe.crdownload", "renamed when done");
  ASSERT_TRUE(::MoveFileExW(win32::LongPath(tmp.Path() + "dl\\b.exe.crdownload").c_str(),
                            win32::LongPath(tmp.Path() + "dl\\b.exe").c_str(), 0));

  // Waited for at most a generous while, so a fault fails rather than
  // hangs; the settle time is passed as time given, not slept.
  const std::set<std::string> expected = {"a.exe", "dl\\b.exe"};
  std::set<std::string> settled;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (settled != expected && std::chrono::steady_clock::now() < until) {
    std::vector<WatchEvent> events;
    const auto going = watch->Next(std::chrono::milliseconds(200), events);
    ASSERT_TRUE(going && *going);
    const auto now = std::chrono::steady_clock::now();
    for (const WatchEvent& event : events) {
      EXPECT_EQ(event.kind, WatchEventKind::kLanded) << event.path << ": " << event.error;
      landing.Noticed(event.path, now);
    }
    for (std::string& path : landing.Settled(now + kSettleTime)) {
      EXPECT_TRUE(settled.insert(std::move(path)).second) << "handed on twice";
    }
  }
  EXPECT_EQ(settled, expected);
}

}  // namespace
}  // namespace drevlin::testing
