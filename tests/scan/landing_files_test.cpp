// Files that land in a watched folder: partial downloads passed over, each
// file handed on once its size has held still, on a clock the test drives.
#include "scan/landing_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using testing::Native;
using testing::TempFolder;
using Time = LandingFiles::Clock::time_point;

TEST(PartialDownloadTest, NamesStillBeingWrittenAreKnownByTheirSuffix) {
  const struct {
    const char* name;
    bool partial;
  } cases[] = {
      {"setup.exe.crdownload", true}, {"SETUP.EXE.CRDOWNLOAD", true}, {"setup.exe.part", true},
      {"setup.exe.partial", true},    {"setup.exe.download", true},   {"setup.exe.opdownload", true},
      {"setup.exe.tmp", true},        {"film.iso.!qB", true},         {"film.iso.!ut", true},
      {"film.iso.!bt", true},         {"notes.txt.crswap", true},     {"Unconfirmed 81.crdownload", true},
      {"setup.exe", false},           {"setup.particle", false},      {"setup.part.exe", false},
      {"part", false},                {".part", false},               {"setup.exe.parts", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPartialDownload(c.name), c.partial) << c.name;
}

// A folder of files as the queue sees them, changed by the test.
class FakeLook final : public LandingLook {
 public:
  std::optional<LandingState> Look(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  void Put(const std::string& path, std::uint64_t size, std::int64_t modified = 1) {
    files[path] = LandingState{FileIdentity{1, inodes_++, size}, modified};
  }
  void Grow(const std::string& path, std::uint64_t size) {
    files[path].identity.size = size;
    ++files[path].modified;
  }
  std::map<std::string, LandingState> files;

 private:
  std::uint64_t inodes_ = 1;
};

const Time t0{};
constexpr std::chrono::milliseconds ms(int n) { return std::chrono::milliseconds(n); }

TEST(LandingFilesTest, AFileIsHandedOnOnlyOnceItsSizeHeldStillForTheSettleTime) {
  ASSERT_EQ(kSettleTime, ms(2000));
  FakeLook look;
  LandingFiles landing(look);
  look.Put("a.exe", 100);
  landing.Noticed("a.exe", t0);
  EXPECT_EQ(landing.NextCheck(), t0 + kSettleTime);
  EXPECT_EQ(landing.Settled(t0 + ms(1999)), Strings{});

  // Still growing when it falls due: it waits the whole time again.
  look.Grow("a.exe", 200);
  EXPECT_EQ(landing.Settled(t0 + ms(2000)), Strings{});
  EXPECT_EQ(landing.NextCheck(), t0 + ms(4000));
  EXPECT_EQ(landing.Settled(t0 + ms(3999)), Strings{});
  EXPECT_EQ(landing.Settled(t0 + ms(4000)), Strings{"a.exe"});

  // Handed on once: nothing waits any more.
  EXPECT_EQ(landing.Waiting(), 0u);
  EXPECT_EQ(landing.NextCheck(), std::nullopt);
  EXPECT_EQ(landing.Settled(t0 + ms(9000)), Strings{});
}

TEST(LandingFilesTest, APartialDownloadIsPassedOverUntilRenamedToItsFinalName) {
  FakeLook look;
  LandingFiles landing(look);
  const std::string partial = Native("d/setup.exe.crdownload");
  const std::string final = Native("d/setup.exe");
  look.Put(partial, 5000);
  landing.Noticed(partial, t0);
  EXPECT_EQ(landing.Waiting(), 0u);

  look.files[final] = look.files[partial];
  look.files.erase(partial);
  landing.Noticed(final, t0 + ms(100));
  EXPECT_EQ(landing.Settled(t0 + ms(2100)), Strings{final});
}

TEST(LandingFilesTest, EachLandingIsHandedOnOnce) {
  FakeLook look;
  LandingFiles landing(look);
  look.Put("a.exe", 10);
  look.Put("b.exe", 10);
  // A folder's walk and the file's own notice say one landing twice: the
  // second, unchanged, neither doubles it nor holds it back.
  landing.Noticed("a.exe", t0);
  landing.Noticed("b.exe", t0);
  landing.Noticed("a.exe", t0 + ms(500));
  EXPECT_EQ(landing.Waiting(), 2u);
  EXPECT_EQ(landing.Settled(t0 + ms(2000)), (Strings{"a.exe", "b.exe"}));

  // A late notice of the file as it was handed on is no new landing...
  landing.Noticed("a.exe", t0 + ms(3000));
  EXPECT_EQ(landing.Waiting(), 0u);
  // ...but the same name written again, even to the same size, is one.
  look.files["a.exe"].modified += 1;
  landing.Noticed("a.exe", t0 + ms(3000));
  EXPECT_EQ(landing.Settled(t0 + ms(5000)), Strings{"a.exe"});
  // So is a new file under the name (a new download replacing the old).
  look.Put("b.exe", 10);
  landing.Noticed("b.exe", t0 + ms(5000));
  EXPECT_EQ(landing.Settled(t0 + ms(7000)), Strings{"b.exe"});
}

// What was handed on is known by its content's file, size and time of
// change, whatever its name now; past the memory's size the oldest is
// forgotten and would be rated again.
TEST(LandingFilesTest, ContentHandedOnIsKnownUnderAnyNameUntilForgotten) {
  FakeLook look;
  LandingFiles landing(look, 2);
  for (const char* name : {"a.exe", "b.exe", "c.exe"}) {
    look.Put(name, 10);
    landing.Noticed(name, t0);
  }
  EXPECT_EQ(landing.Settled(t0 + kSettleTime), (Strings{"a.exe", "b.exe", "c.exe"}));
  for (const char* name : {"a.exe", "c.exe"}) {
    look.files[std::string("moved-") + name] = look.files[name];
    look.files.erase(name);
  }
  landing.Noticed("moved-c.exe", t0 + ms(3000));
  EXPECT_EQ(landing.Waiting(), 0u);
  landing.Noticed("moved-a.exe", t0 + ms(3000));
  EXPECT_EQ(landing.Settled(t0 + ms(5000)), Strings{"moved-a.exe"});
}

TEST(LandingFilesTest, AFileGoneOrNoLongerAFileIsDroppedUnsaid) {
  FakeLook look;
  LandingFiles landing(look);
  landing.Noticed("never.exe", t0);
  EXPECT_EQ(landing.Waiting(), 0u);

  look.Put("brief.exe", 10);
  landing.Noticed("brief.exe", t0);
  look.files.erase("brief.exe");
  EXPECT_EQ(landing.Settled(t0 + kSettleTime), Strings{});
  EXPECT_EQ(landing.Waiting(), 0u);
}

// The real look: below the folder, each name reached without a link, and
// only a regular file found.
TEST(FolderLookTest, FindsRegularFilesBelowTheFolderAndNothingElse) {
  TempFolder tmp;
  tmp.Write("sub/inner/a.exe", "abc");
  auto root = Folder::Open(tmp.Path().string());
  ASSERT_TRUE(root);
  FolderLook look(*root);
  const auto found = look.Look(Native("sub/inner/a.exe"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->identity.size, 3u);
  EXPECT_EQ(look.Look(Native("sub/inner")), std::nullopt);
  EXPECT_EQ(look.Look(Native("sub/missing.exe")), std::nullopt);
#ifndef _WIN32
  fs::create_directory_symlink(tmp.Path() / "sub", tmp.Path() / "link");
  fs::create_symlink(tmp.Path() / "sub/inner/a.exe", tmp.Path() / "a-link.exe");
  EXPECT_EQ(look.Look(Native("link/inner/a.exe")), std::nullopt);
  EXPECT_EQ(look.Look("a-link.exe"), std::nullopt);
#endif
}

}  // namespace
}  // namespace drevlin
