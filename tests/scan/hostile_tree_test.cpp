// Whole walks of hostile trees: link webs and links out of the tree, entries
// that change under the walk, folders that go away, entries without rights,
// a descriptor limit, a very deep tree and names of every byte. In every
// case the walk ends, counts every file once, lists no file twice, opens
// nothing but regular files, changes nothing, and records what it could not
// read.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/error_code.h"
#include "platform/folder.h"
#include "rating/work_buffer.h"
#include "scan/recording_observer.h"
#include "scan/scan_session.h"
#include "scan/walk_folder.h"
#include "support/as_ordinary_user.h"
#include "support/deep_tree.h"
#include "support/open_watch.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::BuildChain;
using testing::ExpectAsOrdinaryUser;
using testing::OpenWatch;
using testing::PeImageBuilder;
using testing::RecordingObserver;
using testing::TempFolder;
using testing::WriteAt;

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

struct Scanned {
  std::vector<std::string> started;   // in walk order
  std::vector<std::string> findings;  // the listed paths, sorted
  ScanSummary summary;

  std::set<std::string> StartedSet() const { return {started.begin(), started.end()}; }
  std::map<std::string, std::errc> Unreadable() const {
    std::map<std::string, std::errc> out;
    for (const auto& e : summary.unreadable) out[e.path] = static_cast<std::errc>(e.error.system.value());
    return out;
  }
};

// Walks `root` in a session of its own; `onStarted` sees the path of each
// file as the walk takes it up, before it is opened. Checks what holds for
// every walk: each file is reported once, rated once and numbered in turn.
Scanned Walk(const std::string& root, ScanOptions options = {},
             const std::function<void(const std::string&)>& onStarted = {}) {
  options.writeLog = false;
  ScanSession session(std::move(options));
  RecordingObserver observer;
  if (onStarted) observer.onFileStarted = [&](std::size_t) { onStarted(observer.started.back()); };
  auto buffer = WorkBuffer::Allocate();
  session.Run(root, *buffer, observer);

  Scanned out{observer.started, {}, session.Summary()};
  EXPECT_EQ(out.StartedSet().size(), out.started.size()) << "a file was taken up twice";
  EXPECT_EQ(observer.rated.size(), out.started.size());
  for (std::size_t i = 0; i < observer.rated.size(); ++i) EXPECT_EQ(observer.rated[i], static_cast<int>(i + 1));
  EXPECT_EQ(out.summary.scanned, static_cast<int>(out.started.size()));
  EXPECT_EQ(out.summary.end, ScanEnd::kFinished);
  session.Exclusive([&] {
    for (int r = 0; r < session.Findings().Count(); ++r) out.findings.push_back(session.Findings().At(r).path);
  });
  std::sort(out.findings.begin(), out.findings.end());
  const std::set<std::string> unique(out.findings.begin(), out.findings.end());
  EXPECT_EQ(unique.size(), out.findings.size()) << "a file was listed twice";
  return out;
}

// What a folder holds, names and modification times, to show it unchanged.
std::map<std::string, long> Snapshot(const fs::path& folder) {
  std::map<std::string, long> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    out[e.path().filename().string()] = static_cast<long>(st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec);
  }
  return out;
}

// A folder on another file system than the temporary folder and "/", when
// the machine has one (/dev/shm is a tmpfs on most).
std::optional<fs::path> OtherFileSystem() {
  struct stat shm {}, root {}, tmp {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat("/", &root) != 0 ||
      ::stat(fs::temp_directory_path().c_str(), &tmp) != 0) {
    return std::nullopt;
  }
  if (shm.st_dev == root.st_dev || shm.st_dev == tmp.st_dev || ::access("/dev/shm", W_OK) != 0) return std::nullopt;
  return fs::path("/dev/shm");
}

TEST(HostileTreeTest, ALinkWebOfFortyLevelsListsItsOneFileOnce) {
  // d0/a and d0/b lead to d1, d1/a and d1/b to d2, ...: 2^41 paths to the
  // one image in d40, had every path been walked.
  TempFolder tmp;
  const int levels = 40;
  tmp.Write("d" + std::to_string(levels) + "/drop.exe", PeImageBuilder::Dropper().Build());
  for (int i = 0; i < levels; ++i) {
    fs::create_directories(tmp.Path() / ("d" + std::to_string(i)));
    for (const char* link : {"a", "b"}) {
      fs::create_directory_symlink(tmp.Path() / ("d" + std::to_string(i + 1)),
                                   tmp.Path() / ("d" + std::to_string(i)) / link);
    }
  }
  const auto before = Snapshot(tmp.Path());
  const Scanned scan = Walk(tmp.Slash());
  ASSERT_EQ(scan.started.size(), 1u);
  EXPECT_EQ(scan.findings.size(), 1u);
  EXPECT_TRUE(scan.summary.unreadable.empty());
  EXPECT_EQ(Snapshot(tmp.Path()), before);
}

TEST(HostileTreeTest, LinksIntoTheKernelsFileSystemsAreNotFollowed) {
  TempFolder tmp;
  tmp.Write("f", "x");
  for (const char* target : {"/proc", "/sys", "/dev", "/dev/pts", "/proc/self/fd"}) {
    if (fs::exists(target)) {
      fs::create_directory_symlink(target, tmp.Path() / (std::string("to") + fs::path(target).filename().string()));
    }
  }
  const Scanned scan = Walk(tmp.Slash());
  EXPECT_EQ(scan.started, std::vector<std::string>{tmp.Slash() + "f"});
  EXPECT_TRUE(scan.summary.unreadable.empty());
}

TEST(HostileTreeTest, ALinkToTheRootIsNotFollowedOffTheTreesFileSystem) {
  const auto other = OtherFileSystem();
  if (!other) GTEST_SKIP() << "no file system apart from / and the temporary folder";
  TempFolder tmp(*other);
  tmp.Write("f", "x");
  fs::create_directory_symlink("/", tmp.Path() / "root");
  const Scanned scan = Walk(tmp.Slash());
  EXPECT_EQ(scan.started, std::vector<std::string>{tmp.Slash() + "f"});
}

TEST(HostileTreeTest, LinksLeadOntoAnotherFileSystemOnlyWhenAsked) {
  const auto other = OtherFileSystem();
  if (!other) GTEST_SKIP() << "no file system apart from / and the temporary folder";
  TempFolder tmp;
  TempFolder elsewhere(*other);
  tmp.Write("f", "x");
  elsewhere.Write("g", "x");
  fs::create_directory_symlink(elsewhere.Path(), tmp.Path() / "away");
  EXPECT_EQ(Walk(tmp.Slash()).started, std::vector<std::string>{tmp.Slash() + "f"});

  const Scanned crossing = Walk(tmp.Slash(), ScanOptions{.crossFileSystems = true});
  EXPECT_EQ(crossing.StartedSet(), (std::set<std::string>{tmp.Slash() + "f", tmp.Slash() + "away/g"}));
}

TEST(HostileTreeTest, FifosAndDevicesAreCountedButNeverOpened) {
  TempFolder tmp;
  TempFolder outside;
  ASSERT_EQ(::mkfifo((tmp.Path() / "pipe.exe").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((outside.Path() / "pipe").c_str(), 0644), 0);
  fs::create_symlink(outside.Path() / "pipe", tmp.Path() / "pipelink.exe");
  OpenWatch watch;
  ASSERT_TRUE(watch.Watch((tmp.Path() / "pipe.exe").string()));
  ASSERT_TRUE(watch.Watch((outside.Path() / "pipe").string()));
  int entries = 2;
  // Device nodes of our own, when allowed (root): the null device, in the
  // tree and behind a link.
  if (::mknod((outside.Path() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    ASSERT_EQ(::mknod((tmp.Path() / "null.exe").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    fs::create_symlink(outside.Path() / "null", tmp.Path() / "nulllink.exe");
    ASSERT_TRUE(watch.Watch((tmp.Path() / "null.exe").string()));
    ASSERT_TRUE(watch.Watch((outside.Path() / "null").string()));
    entries += 2;
  }
  tmp.Write("real.exe", PeImageBuilder::Dropper().Build());
  const auto before = Snapshot(outside.Path());

  const Scanned scan = Walk(tmp.Slash());
  EXPECT_EQ(scan.started.size(), static_cast<std::size_t>(entries + 1));
  EXPECT_EQ(scan.findings, std::vector<std::string>{tmp.Slash() + "real.exe"});
  EXPECT_TRUE(scan.summary.unreadable.empty());
  EXPECT_EQ(watch.Opens(), 0) << "a FIFO or device was opened";
  EXPECT_EQ(Snapshot(outside.Path()), before);
}

// Entries of a tree, each turned into something else by `change` at the
// moment the walk reaches it (after its listing and typing, before it is
// opened) or, with `early`, before the walk reaches it at all (after its
// listing, before its typing).
class ChangingTreeTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkfifo((outside.Path() / "pipe").c_str(), 0644), 0);
    ASSERT_TRUE(watch.Watch((outside.Path() / "pipe").string()));
    hasDevice = ::mknod((outside.Path() / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (hasDevice) {
      ASSERT_TRUE(watch.Watch((outside.Path() / "null").string()));
    }
    for (const char* name : {"grow.exe", "shrink.exe", "vanish.exe", "fifo.exe", "folder.exe", "devlink.exe",
                             "fifolink.exe", "steady.exe"}) {
      tmp.Write(name, name == std::string("grow.exe") ? std::vector<std::uint8_t>(500, 'g') : image);
    }
  }

  void Change(const std::string& path) {
    const fs::path p(path);
    const std::string name = p.filename().string();
    std::error_code ec;
    if (name == "grow.exe") {
      tmp.Write(name, image);  // from 500 bytes of text to a listed image
    } else if (name == "shrink.exe") {
      fs::resize_file(p, 100);
    } else if (name == "vanish.exe") {
      fs::remove(p);
    } else if (name == "fifo.exe") {
      fs::remove(p);
      ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
      ASSERT_TRUE(watch.Watch(path));
    } else if (name == "folder.exe") {
      fs::remove(p);
      fs::create_directory(p);
      tmp.Write("folder.exe/inside.exe", image);
    } else if (name == "devlink.exe") {
      fs::remove(p);
      fs::create_symlink(hasDevice ? outside.Path() / "null" : outside.Path() / "pipe", p);
    } else if (name == "fifolink.exe") {
      fs::remove(p);
      fs::create_symlink(outside.Path() / "pipe", p);
    }
  }

  TempFolder tmp;
  TempFolder outside;
  OpenWatch watch;
  bool hasDevice = false;
  const std::vector<std::uint8_t> image = PeImageBuilder::Dropper().Build();
};

TEST_P(ChangingTreeTest, EntriesThatChangeUnderTheWalkAreTakenAsTheyAreWhenOpened) {
  const bool early = GetParam();
  const std::string root = tmp.Slash();
  bool changed = false;
  const Scanned scan = Walk(root, {}, [&](const std::string& path) {
    if (!early) {
      Change(path);
    } else if (!changed) {
      // Everything but the entry in hand changes before the walk gets to it.
      changed = true;
      std::vector<std::string> others;
      for (const auto& e : fs::directory_iterator(tmp.Path())) {
        if (e.path().string() != path) others.push_back(e.path().string());
      }
      for (const auto& other : others) Change(other);
    }
  });

  // Every entry listed is counted once, whatever it became; nothing is
  // walked that was not a folder when listed. A file is rated as it is when
  // opened; what vanished is recorded; what became no regular file (a FIFO,
  // a folder, a link to a device or FIFO) is counted and never opened.
  EXPECT_EQ(scan.started.size(), 8u);
  std::set<std::string> listed = {root + "grow.exe", root + "steady.exe"};
  std::map<std::string, std::errc> unreadable = {{root + "vanish.exe", std::errc::no_such_file_or_directory}};
  if (early) {
    // The entry in hand kept its first form.
    const std::string first = scan.started.front();
    listed.erase(first);
    unreadable.erase(first);
    if (first != root + "grow.exe") listed.insert(first);
  }
  EXPECT_EQ(std::set<std::string>(scan.findings.begin(), scan.findings.end()), listed);
  EXPECT_EQ(scan.Unreadable(), unreadable);
  EXPECT_EQ(watch.Opens(), 0) << "a FIFO or device was opened";
}

INSTANTIATE_TEST_SUITE_P(WhenReached, ChangingTreeTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BeforeTyping" : "AfterTyping"; });

TEST(HostileTreeTest, FoldersSwappedForLinksBeforeTheyAreEnteredAreNotFollowed) {
  // Ten folders are listed; as the first file is taken up, every folder not
  // yet entered becomes a link to a folder outside the tree, on the tree's
  // own file system (which the link rule would allow a listed link).
  TempFolder tmp;
  TempFolder outside;
  outside.Write("secret.exe", PeImageBuilder::Dropper().Build());
  tmp.Write("f", "x");
  for (int i = 0; i < 10; ++i) tmp.Write("d" + std::to_string(i) + "/inside", "x");
  const std::string root = tmp.Slash();
  std::set<std::string> swapped;
  const Scanned scan = Walk(root, {}, [&](const std::string& path) {
    if (!swapped.empty()) return;
    for (int i = 0; i < 10; ++i) {
      const std::string name = "d" + std::to_string(i);
      if (path.starts_with(root + name + "/")) continue;
      fs::remove_all(tmp.Path() / name);
      fs::create_directory_symlink(outside.Path(), tmp.Path() / name);
      swapped.insert(root + name + "/");
    }
  });
  ASSERT_GE(swapped.size(), 9u);
  for (const auto& s : scan.started) EXPECT_EQ(s.find("secret"), std::string::npos) << s;
  EXPECT_TRUE(scan.findings.empty());
  for (const auto& e : scan.summary.unreadable) {
    EXPECT_TRUE(swapped.contains(e.path)) << e.path;
    EXPECT_TRUE(e.error.Is(ErrorKind::kReplacedDuringScan)) << e.path;
  }
  EXPECT_EQ(scan.summary.unreadable.size(), swapped.size());
}

TEST(HostileTreeTest, TheLogGoesIntoTheFolderOpenedAtTheStartWhateverItsPathBecomes) {
  // While the walk runs, the scanned folder is moved away and its path made
  // a link to another folder: the log is written into the folder that was
  // scanned, under its new name, and nothing into the link's target.
  TempFolder tmp;
  TempFolder decoy;
  tmp.Write("scan/drop.exe", PeImageBuilder::Dropper().Build());
  decoy.Write("keep", "x");
  const auto before = Snapshot(decoy.Path());
  ScanSession session;
  RecordingObserver observer;
  observer.onFileStarted = [&](std::size_t) {
    fs::rename(tmp.Path() / "scan", tmp.Path() / "moved");
    fs::create_directory_symlink(decoy.Path(), tmp.Path() / "scan");
  };
  auto buffer = WorkBuffer::Allocate();
  session.Run(tmp.Slash("scan/"), *buffer, observer);
  EXPECT_TRUE(session.Summary().logWritten) << MessageOf(session.Summary().logError.value_or(Error{}));
  EXPECT_EQ(Snapshot(decoy.Path()), before);
  const std::string log = Text(testing::ReadBytes(tmp.Path() / "moved" / "tolbrin.log"));
  EXPECT_NE(log.find(tmp.Slash("scan/drop.exe") + "\t\t28%\r\n"), std::string::npos) << log;
  EXPECT_EQ(Snapshot(tmp.Path() / "moved").size(), 2u) << "a temporary file was left";
}

TEST(HostileTreeTest, FoldersRemovedMidWalkAreRecordedAndTheWalkEnds) {
  TempFolder tmp;
  for (const char* f : {"a/1", "a/2", "a/3", "b/1", "b/2", "b/c/1", "c/1", "c/2"}) tmp.Write(f, "x");
  const std::string root = tmp.Slash();
  std::string first;
  const Scanned scan = Walk(root, {}, [&](const std::string& path) {
    if (!first.empty()) return;
    first = path;
    // The first file's own folder and every other folder go.
    for (const char* folder : {"a", "b", "c"}) fs::remove_all(tmp.Path() / folder);
  });
  // The first folder's files were listed: each is counted and recorded as
  // gone, as are the folders listed and not yet entered.
  const std::string firstFolder = first.substr(0, first.rfind('/') + 1);
  std::map<std::string, std::errc> expected;
  for (const auto& f : scan.started) {
    EXPECT_TRUE(f.starts_with(firstFolder)) << f;
    expected[f] = std::errc::no_such_file_or_directory;
  }
  for (const char* folder : {"a/", "b/", "c/"}) {
    if (root + folder != firstFolder) expected[root + folder] = std::errc::no_such_file_or_directory;
  }
  if (firstFolder == root + "b/") expected[root + "b/c/"] = std::errc::no_such_file_or_directory;
  EXPECT_EQ(scan.Unreadable(), expected);
}

TEST(HostileTreeTest, AFolderReplacedWhileTheWalkIsDeepBelowItIsRecorded) {
  // tmp/a leads to x; x/d holds two links to chains deeper than the folders
  // that keep their handles. While the walk is deep in the first chain,
  // tmp/a is made to lead to a decoy. On the way back up x/d must be opened
  // again by name, through tmp/a: the decoy is noticed, x/d's other link is
  // recorded as not reached, and nothing of the decoy is walked.
  TempFolder tmp, x, y1, y2, decoy;
  const int depth = static_cast<int>(kOpenFolderBudget) + 8;
  for (const TempFolder* y : {&y1, &y2}) {
    BuildChain(y->Path(), depth, "d", [](int fd, int) { WriteAt(fd, "f", "x"); });
  }
  fs::create_directories(x.Path() / "d");
  fs::create_directory_symlink(y1.Path(), x.Path() / "d" / "l1");
  fs::create_directory_symlink(y2.Path(), x.Path() / "d" / "l2");
  fs::create_directories(decoy.Path() / "d");
  decoy.Write("d/bait", "x");
  fs::create_directory_symlink(x.Path(), tmp.Path() / "a");

  const std::string root = tmp.Slash();
  bool swapped = false;
  const Scanned scan = Walk(root, {}, [&](const std::string& path) {
    if (swapped || path.size() < root.size() + 2 * depth) return;
    swapped = true;
    fs::remove(tmp.Path() / "a");
    fs::create_directory_symlink(decoy.Path(), tmp.Path() / "a");
  });
  ASSERT_TRUE(swapped);
  ASSERT_EQ(scan.summary.unreadable.size(), 1u);
  EXPECT_EQ(scan.summary.unreadable[0].path, root + "a/d/");
  EXPECT_TRUE(scan.summary.unreadable[0].error.Is(ErrorKind::kReplacedDuringScan));
  // One chain was walked whole, the other not at all.
  EXPECT_EQ(scan.started.size(), static_cast<std::size_t>(depth));
  const std::string chain = scan.started.front().substr(0, (root + "a/d/l1/").size());
  for (const auto& s : scan.started) EXPECT_TRUE(s.starts_with(chain)) << s;
}

TEST(HostileTreeTest, UnreadableFilesAndFoldersAreRecordedWithTheirReasons) {
  TempFolder tmp;
  const std::string root = tmp.Slash();
  tmp.Write("open.exe", PeImageBuilder::Dropper().Build());
  tmp.Write("locked.exe", PeImageBuilder::Dropper().Build());
  tmp.Write("closed/inside.exe", "x");
  tmp.Write("blind/unseen.exe", "x");
  tmp.Write("blind/sub/deeper.exe", "x");
  for (const auto& e : fs::recursive_directory_iterator(tmp.Path())) {
    fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
  }
  fs::permissions(tmp.Path(), fs::perms(0755));
  fs::permissions(tmp.Path() / "locked.exe", fs::perms::none);
  fs::permissions(tmp.Path() / "closed", fs::perms::none);
  // Listed, but nothing in it can be reached: read without search rights.
  fs::permissions(tmp.Path() / "blind", fs::perms(0444));

  ExpectAsOrdinaryUser([&] {
    const Scanned scan = Walk(root);
    const std::map<std::string, std::errc> expected = {
        {root + "locked.exe", std::errc::permission_denied},
        {root + "closed/", std::errc::permission_denied},
        {root + "blind/unseen.exe", std::errc::permission_denied},
        {root + "blind/sub/", std::errc::permission_denied},
    };
    const ScanSummary& s = scan.summary;
    return scan.Unreadable() == expected && s.UnreadableFiles() == 2 && s.UnreadableFolders() == 2 &&
           s.scanned == 3 && scan.findings == std::vector<std::string>{root + "open.exe"};
  });
}

// The `free`-th lowest descriptor number not in use, plus one: a limit that
// leaves exactly `free` descriptors to open.
rlim_t LimitLeaving(int free) {
  std::vector<int> taken;
  int highest = 0;
  for (int i = 0; i < free; ++i) {
    const int fd = ::dup(0);
    taken.push_back(fd);
    highest = std::max(highest, fd);
  }
  for (const int fd : taken) ::close(fd);
  return static_cast<rlim_t>(highest + 1);
}

// Walks `root` with only `free` descriptors to spare and tells how it went,
// as an exit status: 0 when every file was taken up or lies under what was
// recorded as unreadable for want of descriptors (and, with a few to spare,
// nothing was lost at all).
int WalkWithFewDescriptors(const std::string& root, const std::set<std::string>& files, int free, int jobs = 1) {
  // The sanitizers' runtime checks an object's type through a pipe of its
  // own the first time it meets the type, and takes a pipe it cannot make for
  // bad memory: meet the error categories (and the walk) while it can.
  Walk(root);
  const std::error_code warm(EMFILE, std::generic_category());
  if (warm != std::errc::too_many_files_open || std::errc::too_many_files_open != warm) return 8;
  const rlim_t limit = LimitLeaving(free);
  const rlimit lim{limit, limit};
  if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) return 3;
  const Scanned scan = Walk(root, ScanOptions{.jobs = jobs});
  const auto started = scan.StartedSet();
  for (const auto& f : files) {
    bool covered = started.contains(f);
    for (const auto& e : scan.summary.unreadable) covered = covered || f.starts_with(e.path);
    if (!covered) return 4;
  }
  for (const auto& e : scan.summary.unreadable) {
    if (!e.error.Is(std::errc::too_many_files_open)) return 5;
  }
  if (free >= 6 && (!scan.summary.unreadable.empty() || started.size() != files.size())) return 6;
  return ::testing::Test::HasFailure() ? 7 : 0;
}

TEST(HostileTreeTest, ADescriptorLimitNeverDropsASubtreeUnnoticed) {
  TempFolder tmp;
  std::set<std::string> files;
  // Deeper than the descriptor budget, and wide at the top.
  BuildChain(tmp.Path(), 80, "d", [&](int fd, int) { WriteAt(fd, "f", "x"); });
  for (int i = 0; i < 10; ++i) tmp.Write("w" + std::to_string(i) + "/f", "x");
  for (const auto& e : fs::recursive_directory_iterator(tmp.Path())) {
    if (e.is_regular_file()) files.insert(e.path().string());
  }
  ASSERT_EQ(files.size(), 90u);

  // Few descriptors, then almost none: the walk gives back handles it can
  // reopen and goes on; what still cannot be opened is recorded, never
  // dropped, and the walk ends.
  for (const int free : {40, 12, 6, 4, 3, 2, 1}) {
    EXPECT_EXIT(std::_Exit(WalkWithFewDescriptors(tmp.Slash(), files, free)), ::testing::ExitedWithCode(0), "")
        << free << " descriptors free";
  }
}

TEST(HostileTreeTest, RatingThreadsUnderALowDescriptorLimitLeaveNoFileUnread) {
  // Images in many folders, so the threads rate while the walk holds
  // folders open: with a handful of descriptors to spare, every file is
  // still read (and rated), none is reported short of descriptors.
  TempFolder tmp;
  std::set<std::string> files;
  const auto image = PeImageBuilder::Dropper().Build();
  for (int d = 0; d < 12; ++d) {
    for (int f = 0; f < 20; ++f) {
      files.insert(tmp.Write("d" + std::to_string(d) + "/s" + std::to_string(d % 3) + "/f" + std::to_string(f) + ".exe",
                             image)
                       .string());
    }
  }
  for (const int free : {6, 8, 9, 12, 16}) {
    EXPECT_EXIT(std::_Exit(WalkWithFewDescriptors(tmp.Slash(), files, free, 2)), ::testing::ExitedWithCode(0), "")
        << free << " descriptors free";
  }
}

TEST(HostileTreeTest, ATreeTwoThousandFoldersDeepIsWalkedToTheBottom) {
  TempFolder tmp;
  const auto image = Text(PeImageBuilder::Dropper().Build());
  std::vector<std::string> images;
  std::string path = tmp.Slash();
  BuildChain(tmp.Path(), 2000, "abc", [&](int fd, int level) {
    path += "abc/";
    if (level % 125 == 0) {
      WriteAt(fd, "x.exe", image);
      images.push_back(path + "x.exe");
    }
  });
  ASSERT_EQ(images.size(), 16u);
  ASSERT_GT(images.back().size(), 8000u);

  ScanSession session;  // with its log
  RecordingObserver observer;
  auto buffer = WorkBuffer::Allocate();
  session.Run(tmp.Slash(), *buffer, observer);
  std::sort(images.begin(), images.end());
  std::vector<std::string> started = observer.started;
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, images);
  EXPECT_EQ(session.Summary().suspicious, 16);
  EXPECT_TRUE(session.Summary().unreadable.empty());
  EXPECT_EQ(observer.foldersWalked, 2000);
  // The log holds every path whole.
  const std::string log = Text(testing::ReadBytes(tmp.Path() / "tolbrin.log"));
  for (const auto& i : images) EXPECT_NE(log.find(i + "\t\t28%\r\n"), std::string::npos) << i.size();
}

TEST(HostileTreeTest, NamesOfEveryByteAreWalkedExactly) {
  TempFolder tmp;
  const std::string root = tmp.Slash();
  const auto image = PeImageBuilder::Dropper().Build();
  std::set<std::string> expected;
  std::string every;  // every byte a name can hold, in one name of 254 bytes
  for (int b = 1; b <= 0xFF; ++b) {
    if (b == '/') continue;
    every += static_cast<char>(b);
    const std::string name = std::string("n") + static_cast<char>(b);
    tmp.Write(name, "x");
    expected.insert(root + name);
  }
  const std::string folder(every.rbegin(), every.rend());
  tmp.Write(every, image);
  tmp.Write(folder + "/" + every, image);
  expected.insert(root + every);
  expected.insert(root + folder + "/" + every);

  const Scanned scan = Walk(root);
  EXPECT_EQ(scan.StartedSet(), expected);
  std::vector<std::string> listed = {root + every, root + folder + "/" + every};
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(scan.findings, listed);
  EXPECT_TRUE(scan.summary.unreadable.empty());
}

TEST(HostileTreeTest, EntriesChangingAllTheTimeNeverStopTheWalkOrOpenAFifo) {
  // Not a fixed order of events: a second thread keeps turning entries into
  // other things while walks run over them. Every walk must still end with
  // its invariants, and the FIFO behind the links is never opened.
  TempFolder tmp;
  TempFolder outside;
  ASSERT_EQ(::mkfifo((outside.Path() / "pipe").c_str(), 0644), 0);
  OpenWatch watch;
  ASSERT_TRUE(watch.Watch((outside.Path() / "pipe").string()));
  const auto image = PeImageBuilder::Dropper().Build();
  std::atomic<bool> stop{false};
  std::thread changer([&] {
    for (unsigned i = 0; !stop.load(); ++i) {
      const fs::path p = tmp.Path() / ("e" + std::to_string(i % 16));
      std::error_code ec;
      fs::remove_all(p, ec);
      switch (i % 5) {
        case 0: tmp.Write(p.filename().string(), image); break;
        case 1: fs::create_symlink(outside.Path() / "pipe", p, ec); break;
        case 2: fs::create_directories(p / "sub", ec); break;
        case 3: tmp.Write(p.filename().string(), std::vector<std::uint8_t>(image.begin(), image.begin() + 1500)); break;
        default: fs::create_directory_symlink(tmp.Path(), p, ec); break;
      }
    }
  });
  for (int round = 0; round < 30; ++round) Walk(tmp.Slash());
  stop = true;
  changer.join();
  EXPECT_EQ(watch.Opens(), 0);
}

}  // namespace
}  // namespace drevlin
