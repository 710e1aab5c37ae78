// The user's configuration folder: where it lies, that reading makes
// nothing, and that one others may steer is refused like the quarantine's.
#ifndef _WIN32  // its place comes from the environment here; Windows asks the system

#include "platform/config_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/error_print.h"
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;

// Members are built in declaration order, so home_ exists before its path goes into HOME, and the
// variables are destroyed before the folder they point into.
class ConfigFolderTest : public ::testing::Test {
 protected:
  fs::path Base() const { return home_.Path() / ".config"; }
  fs::path Folder() const { return Base() / "drevlin"; }

  testing::TempFolder home_;
  testing::ScopedVariable homeVariable_{"HOME", home_.Path().string()};
  // Without a value here the folder is expected at its fallback place, .config under HOME, which
  // is what Base() spells out.
  testing::ScopedVariable xdg_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(ConfigFolderTest, ReadingMakesNothingAndACreateMakesItForTheUserAlone) {
  const auto missing = OpenConfigFolder(ConfigOpen::kExisting);
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(std::errc::no_such_file_or_directory)) << missing.error();
  // Checking the parent also catches a read that makes .config but stops short of the folder
  // itself.
  EXPECT_FALSE(fs::exists(Base()));

  // With a umask of 0 no mode bits are masked off, so the 0700 below must come from the modes the
  // code asks for. The umask belongs to the whole process and is put back before an ASSERT can
  // leave the test.
  const mode_t old = ::umask(0);
  const auto made = OpenConfigFolder(ConfigOpen::kCreate);
  ::umask(old);
  ASSERT_TRUE(made) << made.error();
  for (const fs::path& folder : {Base(), Folder()}) {
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
  EXPECT_TRUE(OpenConfigFolder(ConfigOpen::kExisting)) << "opened once made";
}

TEST_F(ConfigFolderTest, AFolderOthersMaySteerOrALinkIsRefused) {
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& folder, const fs::path& elsewhere);
    ErrorKind kind;
    bool needsRoot;
  };
  const Case cases[] = {
      {"owned by another user",
       [](const fs::path& folder, const fs::path&) { ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0); },
       ErrorKind::kListOwnedByOther, true},
      {"others may write to it",
       [](const fs::path& folder, const fs::path&) { fs::permissions(folder, fs::perms(0777)); },
       ErrorKind::kListOpenToOthers, false},
      {"a symbolic link to a folder of the user's",
       [](const fs::path& folder, const fs::path& elsewhere) {
         // The link needs the folder's name free. Its target is the user's own with mode 0700,
         // leaving the link itself as the only ground for refusal.
         fs::remove(folder);
         fs::create_directory(elsewhere);
         fs::permissions(elsewhere, fs::perms(0700));
         fs::create_directory_symlink(elsewhere, folder);
       },
       ErrorKind::kListIsLink, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && ::geteuid() != 0) continue;  // making a folder another user's needs root
    testing::TempFolder other;
    // Each case starts from a new folder with mode 0700, whatever the umask or the case before
    // left.
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    fs::permissions(Folder(), fs::perms(0700));
    c.prepare(Folder(), other.Path() / "settings");
    // kCreate must refuse an unfit folder too, not repair or replace it.
    for (const ConfigOpen open : {ConfigOpen::kExisting, ConfigOpen::kCreate}) {
      RefusedOwner refused;
      const auto opened = OpenConfigFolder(open, &refused);
      ASSERT_FALSE(opened);
      EXPECT_EQ(opened.error().kind, c.kind) << opened.error();
      EXPECT_EQ(opened.error().path, Folder().string());
      if (c.kind == ErrorKind::kListOwnedByOther) {
        EXPECT_EQ(refused.owner, "nobody");
      }
    }
  }
}

}  // namespace
}  // namespace drevlin

#endif  // _WIN32
