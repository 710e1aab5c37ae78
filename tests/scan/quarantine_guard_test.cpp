// Who may steer the quarantine: a folder or manifest someone else owns or
// may write to is refused; another Drevlin holding it is waited for only
// until a stop; the folder the user named is trusted through its links.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/folder.h"
#include "platform/path_separator.h"
#include "platform/sha256.h"
#include "rating/work_buffer.h"
#include "scan/quarantine.h"
#include "scan/quarantine_manifest.h"
#include "scan/quarantine_restore.h"
#include "scan/scan_session.h"
#include "support/error_print.h"
#include "support/findings.h"
#include "support/pe_image_builder.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;

class QuarantineGuardTest : public ::testing::Test {
 protected:
  fs::path Vault() const { return home_.Path() / "Virus-Quarantine"; }

  QuarantineRun QuarantineOne(const fs::path& path, const std::atomic<bool>* stop = nullptr,
                              const std::function<void()>& waiting = {}) {
    ScanSession session;
    testing::AddFinding(session, path.string(), 60);
    session.Findings().SetTicked(0, true);
    return QuarantineTicked(session, stop, waiting);
  }

  TempFolder home_;
  testing::ScopedHome homeVariable_{home_.Path().string()};
  TempFolder files_;
};

// The owner 65534 stands for another user (the tests run as root).
TEST_F(QuarantineGuardTest, AFolderOrManifestOthersOwnOrMayWriteIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a file another user's needs root";
  struct Case {
    const char* what;
    void (*prepare)(const fs::path& vault);
    ErrorKind kind;
    std::uint32_t mode;
    bool manifest;
  };
  const Case cases[] = {
      {"folder of another user",
       [](const fs::path& vault) { ASSERT_EQ(::chown(vault.c_str(), 65534, 65534), 0); }, ErrorKind::kOwnedByOther,
       0700, false},
      {"folder others may write to", [](const fs::path& vault) { ASSERT_EQ(::chmod(vault.c_str(), 0777), 0); },
       ErrorKind::kOpenToOthers, 0777, false},
      {"folder its group may write to", [](const fs::path& vault) { ASSERT_EQ(::chmod(vault.c_str(), 0770), 0); },
       ErrorKind::kOpenToOthers, 0770, false},
      {"manifest of another user",
       [](const fs::path& vault) { ASSERT_EQ(::chown((vault / "manifest.jsonl").c_str(), 65534, 0), 0); },
       ErrorKind::kOwnedByOther, 0600, true},
      {"manifest others may write to",
       [](const fs::path& vault) { ASSERT_EQ(::chmod((vault / "manifest.jsonl").c_str(), 0666), 0); },
       ErrorKind::kOpenToOthers, 0666, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Vault());
    ASSERT_EQ(QuarantineOne(files_.Write("first.exe", "1")).Failed(), 0);
    c.prepare(Vault());
    const auto file = files_.Write("second.exe", "2");
    const QuarantineRun run = QuarantineOne(file);
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->kind, c.kind) << run.error;
    EXPECT_EQ(run.error->path, (c.manifest ? Vault() / "manifest.jsonl" : Vault()).string());
    EXPECT_EQ(run.refused.mode, c.mode);
    EXPECT_EQ(run.refused.owner, c.kind == ErrorKind::kOwnedByOther ? "nobody" : "root");
    EXPECT_TRUE(run.moves.empty());
    EXPECT_EQ(ReadBytes(file), Bytes("2"));
    EXPECT_TRUE(ListQuarantined().error);
    EXPECT_TRUE(RestoreQuarantined(std::vector<std::string>{"first.exe"}, "").error);
    EXPECT_TRUE(fs::exists(Vault() / "first.exe"));
  }
}

TEST_F(QuarantineGuardTest, AQuarantineFolderThatIsALinkOrAFileIsRefused) {
  TempFolder elsewhere;
  fs::create_directory_symlink(elsewhere.Path(), Vault());
  const auto file = files_.Write("a.exe", "a");
  QuarantineRun run = QuarantineOne(file);
  ASSERT_TRUE(run.error);
  EXPECT_TRUE(run.error->Is(ErrorKind::kFolderOnPathIsLink) || run.error->Is(ErrorKind::kSymbolicLink))
      << run.error;
  fs::remove(Vault());
  std::ofstream(Vault()) << "a file";
  run = QuarantineOne(file);
  ASSERT_TRUE(run.error);
  EXPECT_TRUE(run.error->Is(std::errc::not_a_directory)) << run.error;
  EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
  EXPECT_EQ(ReadBytes(file), Bytes("a"));
}

TEST_F(QuarantineGuardTest, MadeForTheUserAloneWhateverTheUmask) {
  const mode_t old = ::umask(0);
  const QuarantineRun run = QuarantineOne(files_.Write("a.exe", "a"));
  ::umask(old);
  ASSERT_EQ(run.Failed(), 0) << run.error;
  struct stat st {};
  ASSERT_EQ(::stat(Vault().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat((Vault() / "manifest.jsonl").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Another holder is named at once; a stop ends the wait with nothing moved,
// and once the holder lets go the run goes ahead.
TEST_F(QuarantineGuardTest, AnotherHolderIsNamedAtOnceAndAStopEndsTheWait) {
  ASSERT_EQ(QuarantineOne(files_.Write("first.exe", "1")).Failed(), 0);
  auto holder = Folder::Open(Vault().string(), Hold::kPinned);
  ASSERT_TRUE(holder && holder->Lock());

  const auto file = files_.Write("a.exe", "a");
  std::atomic<bool> stop{false};
  std::atomic<int> told{0};
  std::thread run([&] {
    const QuarantineRun stopped = QuarantineOne(file, &stop, [&] { ++told; });
    EXPECT_TRUE(stopped.interrupted);
    ASSERT_TRUE(stopped.error);
    EXPECT_EQ(stopped.error->kind, ErrorKind::kStoppedWhileBusy) << stopped.error;
    EXPECT_TRUE(stopped.moves.empty());
  });
  while (told.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stop = true;
  run.join();
  EXPECT_EQ(told.load(), 1);
  EXPECT_EQ(ReadBytes(file), Bytes("a"));

  stop = false;
  std::thread later([&] { holder->Close(); });
  const QuarantineRun moved = QuarantineOne(file, &stop, [] {});
  later.join();
  EXPECT_EQ(moved.Failed(), 0) << moved.error;
}

// The folder the user named may be reached through links (a second disk
// mounted under a linked ~/Downloads): it is resolved when the scan starts;
// below it no link is followed, on the way in or back.
TEST_F(QuarantineGuardTest, TheNamedFolderIsTrustedThroughItsLinksButNothingBelowIt) {
  TempFolder disk;
  disk.Write("real/sub/found.exe", testing::PeImageBuilder::Dropper().Build());
  disk.Write("real/other/placed.exe", testing::PeImageBuilder::Dropper().Build());
  const fs::path named = files_.Path() / "Downloads";
  fs::create_directory_symlink(disk.Path() / "real", named);
  TempFolder outside;
  outside.Write("placed.exe", "outside");

  ScanSession session;
  auto buffer = WorkBuffer::Allocate();
  ScanObserver quiet;
  session.Run(WithTrailingSeparator(named.string()), *buffer, quiet);
  ASSERT_EQ(session.Findings().Count(), 2);
  // A folder below the named one becomes a link after the scan.
  fs::rename(disk.Path() / "real/other", disk.Path() / "real/other.old");
  fs::create_directory_symlink(outside.Path(), disk.Path() / "real/other");
  for (int r = 0; r < 2; ++r) session.Findings().SetTicked(r, true);
  const QuarantineRun run = QuarantineTicked(session);
  ASSERT_EQ(run.moves.size(), 2u);
  int moved = 0;
  for (const auto& move : run.moves) {
    if (move.source.ends_with("found.exe")) {
      EXPECT_TRUE(move.moved) << move.error;
      moved += move.moved ? 1 : 0;
    } else {
      EXPECT_FALSE(move.moved);
      EXPECT_EQ(move.error.kind, ErrorKind::kFolderOnPathIsLink) << move.error;
    }
  }
  ASSERT_EQ(moved, 1);
  EXPECT_EQ(ReadBytes(outside.Path() / "placed.exe"), Bytes("outside"));
  EXPECT_FALSE(fs::exists(disk.Path() / "real/sub/found.exe"));

  // Back to where it came from, through the named link, and into a linked
  // --restore-to folder.
  const std::vector<std::string> name{"found.exe"};
  RestoreRun back = RestoreQuarantined(name, "");
  ASSERT_EQ(back.results.size(), 1u);
  EXPECT_TRUE(back.results[0].restored) << back.results[0].error;
  EXPECT_EQ(back.results[0].destination, (named / "sub/found.exe").string());
  EXPECT_TRUE(fs::exists(disk.Path() / "real/sub/found.exe"));

  ScanSession again;
  again.Run(WithTrailingSeparator(named.string()), *buffer, quiet);
  for (int r = 0; r < again.Findings().Count(); ++r) again.Findings().SetTicked(r, again.Findings().At(r).path.Whole().ends_with("found.exe"));
  ASSERT_EQ(QuarantineTicked(again).Failed(), 0);
  const fs::path linkedInto = files_.Path() / "restored";
  fs::create_directory_symlink(outside.Path(), linkedInto);
  back = RestoreQuarantined(name, linkedInto.string());
  EXPECT_TRUE(back.results.at(0).restored) << back.results[0].error;
  EXPECT_TRUE(fs::exists(outside.Path() / "found.exe"));
}

// Someone who may change the folder a file came from swaps it for a link
// after the quarantine (as that folder's owner, or the same user): the
// restore goes nowhere but to that very folder, and says how to put the
// file elsewhere.
TEST_F(QuarantineGuardTest, ARestoreGoesOnlyIntoTheFolderThatWas) {
  for (const bool ownedByOther : {false, true}) {
    SCOPED_TRACE(ownedByOther ? "the tree is another user's" : "the tree is the user's");
    if (ownedByOther && ::geteuid() != 0) continue;
    TempFolder tree;
    const fs::path downloads = tree.Path() / "home/u/Downloads";
    const fs::path file = tree.Write("home/u/Downloads/x.exe", testing::PeImageBuilder::Dropper().Build());
    TempFolder guarded;
    if (ownedByOther) {
      for (const fs::path& p : {tree.Path() / "home/u", downloads, file}) ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
    }
    ScanSession session;
    auto buffer = WorkBuffer::Allocate();
    ScanObserver quiet;
    session.Run(WithTrailingSeparator(downloads.string()), *buffer, quiet);
    ASSERT_EQ(session.Findings().Count(), 1);
    session.Findings().SetTicked(0, true);
    ASSERT_EQ(QuarantineTicked(session).Failed(), 0);

    fs::rename(downloads, tree.Path() / "home/u/Downloads.old");
    fs::create_directory_symlink(guarded.Path(), downloads);
    const std::vector<std::string> name{"x.exe"};
    const RestoreRun refused = RestoreQuarantined(name, "");
    ASSERT_EQ(refused.results.size(), 1u);
    EXPECT_FALSE(refused.results[0].restored);
    EXPECT_EQ(refused.results[0].error.kind, ErrorKind::kOriginalFolderChanged) << refused.results[0].error;
    EXPECT_TRUE(fs::is_empty(guarded.Path()));
    ASSERT_EQ(ListQuarantined().held.size(), 1u);

    // The folder moved back is the folder that was; a folder named now is
    // trusted as named.
    fs::remove(downloads);
    fs::rename(tree.Path() / "home/u/Downloads.old", downloads);
    const RestoreRun back = RestoreQuarantined(name, "");
    EXPECT_TRUE(back.results.at(0).restored) << back.results[0].error;
    ScanSession again;
    again.Run(WithTrailingSeparator(downloads.string()), *buffer, quiet);
    ASSERT_EQ(again.Findings().Count(), 1);
    again.Findings().SetTicked(0, true);
    ASSERT_EQ(QuarantineTicked(again).Failed(), 0);
    const RestoreRun named = RestoreQuarantined(name, guarded.Path().string());
    EXPECT_TRUE(named.results.at(0).restored) << named.results[0].error;
    EXPECT_TRUE(fs::exists(guarded.Path() / "x.exe"));
  }
}

// A record older versions wrote has no identity of its folder: its folder
// is found as its path resolves now, but a link below the home folder
// refuses it.
TEST_F(QuarantineGuardTest, AnOldRecordIsRefusedWhenALinkLiesOnItsWayBelowHome) {
  const fs::path downloads = home_.Path() / "Downloads";
  fs::create_directories(downloads);
  fs::create_directories(Vault());
  ::chmod(Vault().c_str(), 0700);
  const std::string bytes = "old payload";
  std::ofstream(Vault() / "x.exe", std::ios::binary) << bytes;
  QuarantineRecord record{.stored = "x.exe",
                          .original = (downloads / "x.exe").string(),
                          .root = WithTrailingSeparator(downloads.string()),
                          .time = 1700000000,
                          .percent = 60,
                          .kept = {0755, ::geteuid(), ::getegid(), bytes.size(), Sha256Of(bytes)}};
  std::ofstream(Vault() / "manifest.jsonl", std::ios::binary) << QuarantineManifest::QuarantinedLine(record);
  ::chmod((Vault() / "manifest.jsonl").c_str(), 0600);

  TempFolder elsewhere;
  fs::rename(downloads, home_.Path() / "Downloads.old");
  fs::create_directory_symlink(elsewhere.Path(), downloads);
  const std::vector<std::string> name{"x.exe"};
  const RestoreRun refused = RestoreQuarantined(name, "");
  EXPECT_FALSE(refused.results.at(0).restored);
  EXPECT_EQ(refused.results[0].error.kind, ErrorKind::kFolderOnPathIsLink) << refused.results[0].error;
  EXPECT_TRUE(fs::is_empty(elsewhere.Path()));

  fs::remove(downloads);
  fs::rename(home_.Path() / "Downloads.old", downloads);
  const RestoreRun back = RestoreQuarantined(name, "");
  EXPECT_TRUE(back.results.at(0).restored) << back.results[0].error;
  EXPECT_EQ(ReadBytes(downloads / "x.exe"), Bytes(bytes));
}

}  // namespace
}  // namespace drevlin
