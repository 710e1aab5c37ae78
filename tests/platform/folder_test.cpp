// Folders, listings, entry kinds, and opening only regular files.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/attributes.h"
#include "platform/folder.h"
#include "platform/read_only_file.h"
#include "support/as_ordinary_user.h"
#include "support/deep_tree.h"
#include "support/open_watch.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::ExpectAsOrdinaryUser;
using testing::OpenWatch;
using testing::TempFolder;

// ASSERT_ macros return void and so can't stand in a function that gives back a value. A failed
// open is recorded with EXPECT_ and the caller goes on with an empty Folder.
Folder OpenOrFail(const std::string& path) {
  auto handle = Folder::Open(path);
  EXPECT_TRUE(handle) << path << ": " << handle.error().system.message();
  return handle ? std::move(handle).value() : Folder();
}

// The entries of `folder` with their kinds, as its listing gives them.
std::map<std::string, EntryKind> Listed(const Folder& folder) {
  std::map<std::string, EntryKind> seen;
  auto listing = Folder::Listing::Open(folder);
  EXPECT_TRUE(listing);
  FolderEntry entry;
  while (listing) {
    // Next fills entry and gives true, gives false at the end, or gives an error. Both of the last
    // two leave the loop, so a failing listing can't keep it running.
    const auto more = listing->Next(entry);
    EXPECT_TRUE(more);
    if (!more || !*more) break;
    seen[entry.name] = entry.kind;
  }
  return seen;
}

TEST(OpenFolderTest, ListsEveryEntryWithItsKindAndTypesWhereLinksLead) {
  TempFolder tmp;
  tmp.Write("file", "x");
  fs::create_directory(tmp.Path() / "sub");
  fs::create_directory_symlink(tmp.Path() / "sub", tmp.Path() / "link");
  fs::create_symlink(tmp.Path() / "file", tmp.Path() / "filelink");
  fs::create_symlink(tmp.Path() / "nowhere", tmp.Path() / "dangling");
  ASSERT_EQ(::mkfifo((tmp.Path() / "pipe").c_str(), 0644), 0);

  const Folder folder = OpenOrFail(tmp.Slash());
  const std::map<std::string, EntryKind> seen = Listed(folder);
  const std::map<std::string, EntryKind> expected = {
      {"file", EntryKind::kFile},     {"sub", EntryKind::kFolder},  {"link", EntryKind::kLink},
      {"filelink", EntryKind::kLink}, {"dangling", EntryKind::kLink}, {"pipe", EntryKind::kOther}};
  EXPECT_EQ(seen, expected);
  // Listing twice gives the same entries: each listing starts at the start.
  EXPECT_EQ(folder.Names()->size(), expected.size());

  // TypeOf follows a link to what it leads to, so the dangling one is an error here, while the
  // listing above calls all three links kLink.
  EXPECT_EQ(*folder.TypeOf("link"), EntryKind::kFolder);
  EXPECT_EQ(*folder.TypeOf("filelink"), EntryKind::kFile);
  EXPECT_EQ(*folder.TypeOf("pipe"), EntryKind::kOther);
  EXPECT_TRUE(folder.TypeOf("dangling").error().Is(std::errc::no_such_file_or_directory));
  // Looked at, an entry is itself: a link is a link, a missing one no error.
  EXPECT_EQ(folder.Look("link")->kind, EntryKind::kLink);
  EXPECT_EQ(folder.Look("dangling")->kind, EntryKind::kLink);
  EXPECT_EQ(folder.Look("file")->identity.size, 1u);
  EXPECT_EQ(folder.Look("missing")->kind, EntryKind::kMissing);

  auto sub = folder.OpenFolder("sub");
  auto link = folder.OpenFolder("link");
  ASSERT_TRUE(sub && link);
  // OpenFolder follows links unless told otherwise, so sub and link end at one folder and carry
  // one Id, the same that IdentifyFolder finds by path.
  EXPECT_EQ(sub->Id(), link->Id());
  EXPECT_EQ(sub->Id(), *IdentifyFolder((tmp.Path() / "sub").string()));
  auto up = sub->OpenFolder("..");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->Id(), folder.Id());

  // Nothing but a folder opens as one.
  EXPECT_TRUE(folder.OpenFolder("file").error().Is(std::errc::not_a_directory));
  EXPECT_TRUE(folder.OpenFolder("pipe").error().Is(std::errc::not_a_directory));
  EXPECT_TRUE(Folder::Open((tmp.Path() / "missing").string()).error().Is(std::errc::no_such_file_or_directory));
  EXPECT_FALSE(IdentifyFolder((tmp.Path() / "file").string()));
}

TEST(OpenFolderTest, ALinkIsEnteredOnlyWhenAskedAndADuplicateIsTheSameFolder) {
  TempFolder tmp;
  fs::create_directory(tmp.Path() / "sub");
  fs::create_directory_symlink(tmp.Path() / "sub", tmp.Path() / "link");
  const Folder folder = OpenOrFail(tmp.Slash());
  EXPECT_TRUE(folder.OpenFolder("sub", Links::kNoFollow));
  // With kNoFollow the link itself is what gets opened, and that is not a folder. MakeChild and
  // OpenNoFollow below report the same link as kFolderOnPathIsLink instead.
  EXPECT_TRUE(folder.OpenFolder("link", Links::kNoFollow).error().Is(std::errc::not_a_directory));
  // Made or opened as a child, a link is named for what it is.
  EXPECT_TRUE(folder.MakeChild("link", 0700).error().Is(ErrorKind::kFolderOnPathIsLink));
  EXPECT_TRUE(Folder::OpenNoFollow(tmp.Slash("link")).error().Is(ErrorKind::kFolderOnPathIsLink));
  EXPECT_EQ(Folder::OpenNoFollow(tmp.Slash("sub"))->Id(), folder.OpenFolder("sub")->Id());

  auto again = folder.Duplicate();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Id(), folder.Id());
  // Its own handle: it outlives the first.
  auto sub = OpenOrFail(tmp.Slash("sub/"));
  auto copy = sub.Duplicate();
  // The first handle is closed before the copy is used, so listing through copy shows that Close
  // touched only its own handle. Zero names is right, as the folder is empty.
  sub.Close();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Names()->size(), 0u);
}

TEST(OpenFolderTest, OpensAPathLongerThanTheSystemTakesNameByName) {
  TempFolder tmp;
  // Each level adds 100 bytes, a 99-letter name and its slash. With a PATH_MAX of 4096 that is
  // 4096 / 100 + 2 = 42 levels or about 4200 bytes, over the limit even without the temporary
  // folder's own path.
  const int depth = PATH_MAX / 100 + 2;
  // The callback writes relative to the descriptor it is given, and only at the deepest level,
  // because the full path there is too long for one call.
  const std::string path = testing::BuildChain(tmp.Path(), depth, std::string(99, 'd'), [](int fd, int level) {
    if (level == depth) testing::WriteAt(fd, "deep", "x");
  });
  ASSERT_GT(path.size(), static_cast<std::size_t>(PATH_MAX));
  EXPECT_FALSE(IdentifyFolder(path)) << "too long for one call";
  const auto deep = Folder::Open(path);
  ASSERT_TRUE(deep) << deep.error().system.message();
  const auto entries = deep->Names();
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front(), "deep");
  EXPECT_TRUE(ReadOnlyFile::OpenIn(*deep, "deep"));
}

TEST(OpenFolderTest, TellsTheKernelsFileSystemsFromStoredOnes) {
  TempFolder tmp;
  EXPECT_FALSE(OpenOrFail(tmp.Slash()).OnKernelFileSystem());
  for (const char* kernel : {"/proc", "/sys", "/dev/pts"}) {
    // A path that is missing or empty, as can happen in a container, has nothing to show and is
    // passed over.
    if (fs::exists(kernel) && !fs::is_empty(kernel)) {
      EXPECT_TRUE(OpenOrFail(kernel).OnKernelFileSystem()) << kernel;
    }
  }

  // /dev is devtmpfs on most systems, and a plain tmpfs in some containers.
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    const auto dash = line.find(" - ");
    if (dash == std::string::npos || line.find(" /dev ") == std::string::npos) continue;
    // In mountinfo a varying number of optional fields stands before " - ", and the file system's
    // type follows it, so the type starts at dash + 3. Comparing 9 characters takes in the space
    // after devtmpfs, which keeps a longer type name from matching.
    const bool devtmpfs = line.compare(dash + 3, 9, "devtmpfs ") == 0;
    EXPECT_EQ(OpenOrFail("/dev").OnKernelFileSystem(), devtmpfs) << line;
  }
  // A tmpfs that holds stored files is no kernel file system.
  struct stat shm {}, root {};
  // /dev/shm counts only as a mount of its own. With the same device number as / it would be a
  // plain folder on the root file system and prove nothing about a tmpfs.
  if (::stat("/dev/shm", &shm) == 0 && ::stat("/", &root) == 0 && shm.st_dev != root.st_dev) {
    EXPECT_FALSE(OpenOrFail("/dev/shm").OnKernelFileSystem());
  }
}

class ReadOnlyFileTest : public ::testing::Test {
 protected:
  // The folder handle is local and gone on return, so the file handed back must work without it.
  Result<ReadOnlyFile> OpenIn(const std::string& name) {
    const Folder folder = OpenOrFail(tmp.Slash());
    return ReadOnlyFile::OpenIn(folder, name);
  }
  TempFolder tmp;
};

TEST_F(ReadOnlyFileTest, OpensRegularFilesRelativeToTheirFolderAndThroughLinks) {
  tmp.Write("file", "12345");
  fs::create_symlink(tmp.Path() / "file", tmp.Path() / "link");
  for (const char* name : {"file", "link"}) {
    auto file = OpenIn(name);
    ASSERT_TRUE(file) << name;
    EXPECT_EQ(file->Size(), 5u);
    struct stat st {};
    ASSERT_EQ(::stat((tmp.Path() / "file").c_str(), &st), 0);
    // The inode is compared with that of file for both names, which shows that opening link gives
    // a handle on its target.
    EXPECT_EQ(file->Identity().inode, static_cast<std::uint64_t>(st.st_ino));
  }
  auto byPath = ReadOnlyFile::Open((tmp.Path() / "link").string());
  ASSERT_TRUE(byPath);
  EXPECT_EQ(byPath->Size(), 5u);
}

TEST_F(ReadOnlyFileTest, NeverOpensAFifoAFolderOrADevice) {
  ASSERT_EQ(::mkfifo((tmp.Path() / "pipe").c_str(), 0644), 0);
  fs::create_symlink(tmp.Path() / "pipe", tmp.Path() / "pipelink");
  fs::create_directory(tmp.Path() / "folder");
  // The watch sees opens from outside, so it also catches a file that was opened and closed again
  // before the error came back. Opening a FIFO can block and opening a device can set it to work,
  // so checking the kind after the open would be too late.
  OpenWatch watch;
  ASSERT_TRUE(watch.Watch((tmp.Path() / "pipe").string()));
  // A device node of our own (root only): the null device under another name.
  const bool device = ::mknod((tmp.Path() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (device) {
    ASSERT_TRUE(watch.Watch((tmp.Path() / "null").string()));
  }

  for (const char* name : {"pipe", "pipelink", "folder", "null"}) {
    // If the node could not be made, the name is missing and would fail with a different error.
    if (std::string(name) == "null" && !device) {
      continue;
    }
    const auto file = OpenIn(name);
    ASSERT_FALSE(file) << name;
    EXPECT_TRUE(file.error().Is(ErrorKind::kNotRegularFile)) << name;
    // No system call failed here: the refusal is the code's own decision, so the error holds no
    // system code.
    EXPECT_FALSE(file.error().system) << name;
    EXPECT_FALSE(ReadOnlyFile::Open((tmp.Path() / name).string())) << name;
  }
  EXPECT_EQ(watch.Opens(), 0) << "a FIFO or device was opened";
}

TEST_F(ReadOnlyFileTest, AFileOutsideTheSizeWindowIsSizedButNeverOpened) {
  tmp.Write("small", std::string(9, 's'));
  tmp.Write("fits", std::string(10, 'f'));
  tmp.Write("large", std::string(21, 'l'));
  fs::create_symlink(tmp.Path() / "large", tmp.Path() / "largelink");
  OpenWatch watch;
  for (const char* name : {"small", "fits", "large"}) ASSERT_TRUE(watch.Watch((tmp.Path() / name).string()));
  // The window takes in its lower bound: 9 bytes is one too few, 10 fits, and 21 is one above the
  // upper bound of 20.
  const SizeWindow window{10, 20};
  const struct {
    const char* name;
    ErrorKind side;
  } outside[] = {{"small", ErrorKind::kTooSmallToRead},
                 {"large", ErrorKind::kTooLargeToRead},
                 {"largelink", ErrorKind::kTooLargeToRead}};
  for (const auto& c : outside) {
    const Folder folder = OpenOrFail(tmp.Slash());
    const auto file = ReadOnlyFile::OpenIn(folder, c.name, window);
    ASSERT_FALSE(file) << c.name;
    EXPECT_TRUE(file.error().Is(c.side)) << c.name;
    EXPECT_FALSE(file.error().system) << c.name;
    const auto byPath = ReadOnlyFile::Open((tmp.Path() / c.name).string(), window);
    ASSERT_FALSE(byPath) << c.name;
    EXPECT_TRUE(byPath.error().Is(c.side)) << c.name;
  }
  EXPECT_EQ(watch.Opens(), 0) << "a file outside the window was opened";
  // The file that fits is opened only after the count is read, because it is watched too and its
  // open is a rightful one.
  const Folder folder = OpenOrFail(tmp.Slash());
  auto fits = ReadOnlyFile::OpenIn(folder, "fits", window);
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->Size(), 10u);
}

TEST_F(ReadOnlyFileTest, AReadSaysWhenItFailsButNotWhenTheFileEnds) {
  tmp.Write("file", "12345");
  auto file = OpenIn("file");
  ASSERT_TRUE(file);
  // The buffer is larger than the file, so the first read comes up short and its count, 5, tells
  // how much of out was filled. At offset 100 the count is 0, and neither is an error.
  std::vector<std::uint8_t> out(10, 0xEE);
  const auto whole = file->ReadAt(0, out);
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, 5u);
  const auto past = file->ReadAt(100, out);
  ASSERT_TRUE(past);
  EXPECT_EQ(*past, 0u);
  // An offset the system refuses stands for any failing read.
  const auto refused = file->ReadAt(std::uint64_t{1} << 63, out);
  // As a signed 64-bit file offset 2^63 comes out negative, which the system rejects as an invalid
  // argument.
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().Is(std::errc::invalid_argument));
}

TEST_F(ReadOnlyFileTest, SaysWhyAFileDidNotOpen) {
  const auto missing = OpenIn("missing");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().Is(std::errc::no_such_file_or_directory));
  // The error carries the name as it was given, relative to the folder, not a full path.
  EXPECT_EQ(missing.error().path, "missing");

  tmp.Write("locked", "x");
  // Other users must be able to pass through the temporary folder. Otherwise the denial could come
  // from the folder and not from locked, whose own mode is what the test is about.
  fs::permissions(tmp.Path(), fs::perms(0755));
  fs::permissions(tmp.Path() / "locked", fs::perms::none);
  // Root can read a file whatever its mode, so the denial shows only to an ordinary user.
  ExpectAsOrdinaryUser([&] {
    const auto denied = OpenIn("locked");
    return !denied && denied.error().Is(std::errc::permission_denied);
  });
}

TEST(AttributesTest, AnEntrysOwnAttributesRelativeToItsFolder) {
  TempFolder tmp;
  tmp.Write(".hidden", "x");
  tmp.Write("plain", "x");
  tmp.Write("locked", "x");
  fs::permissions(tmp.Path() / "locked", fs::perms(0444));
  fs::create_symlink(tmp.Path() / "locked", tmp.Path() / "link");
  const auto folder = Folder::Open(tmp.Slash());
  ASSERT_TRUE(folder);
  // Asking by folder handle and by full path must agree for every name, the missing one included.
  for (const char* name : {".hidden", "plain", "locked", "link", "missing"}) {
    EXPECT_EQ(QueryAttributesIn(*folder, name), QueryAttributes((tmp.Path() / name).string())) << name;
  }
  // A leading dot in the name gives kAttrHidden, and a mode with no write bit, 0444, gives
  // kAttrReadOnly. The whole value is compared, so no further bit may be set beside it.
  EXPECT_EQ(QueryAttributesIn(*folder, ".hidden"), kAttrHidden);
  EXPECT_EQ(QueryAttributesIn(*folder, "locked"), kAttrReadOnly);
  EXPECT_EQ(QueryAttributesIn(*folder, "link"), 0u) << "a link's own bits, not its target's";
  EXPECT_EQ(QueryAttributesIn(*folder, "missing"), kAttrQueryFailed);
}

}  // namespace
}  // namespace drevlin
