/*
 * Runs the quarantine move and the restore on real files in temporary folders and checks what is
 * left on disk. The fixture points HOME at one folder and keeps the files to be moved in another.
 * A test adds rows to a session, runs the move, then compares the returned moves, the remaining
 * rows, the file bytes and modes, and the records read back from the manifest. Moves come back in
 * row order, so results are checked by index. Restore works from the manifest a move has written,
 * so the restore tests quarantine files first, except the one that checks for a missing manifest.
 */
#include "scan/quarantine.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/sha256.h"
#include "scan/quarantine_restore.h"
#include "scan/scan_session.h"
#include "support/error_print.h"
#include "support/findings.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;

// The temporary stream closes at the end of the statement, so the bytes are written before the
// next line runs. An existing file is truncated first, which lets tests replace a stored file's
// content.
void WriteText(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// Points HOME at a temporary folder for the test's length.
class QuarantineTest : public ::testing::Test {
 protected:
  // Follows home_ and not the HOME variable. A test that sets HOME to another place has to build
  // its own quarantine path.
  fs::path Vault() const { return home_.Path() / "Virus-Quarantine"; }

  // Rows at one percentage keep the order they are added in.
  void AddRow(const std::string& path, bool ticked) {
    testing::AddFinding(session_, path, 50);
    FindingList& list = session_.Findings();
    // Ticks the last row, so this relies on the new finding landing at the end. A helper that
    // added rows at mixed percentages would tick the wrong one.
    list.SetTicked(list.Count() - 1, ticked);
  }

  std::vector<std::string> RowPaths() {
    std::vector<std::string> out;
    for (int r = 0; r < List().Count(); ++r) out.push_back(List().At(r).path);
    return out;
  }

  FindingList& List() { return session_.Findings(); }

  // Expects the run as a whole to succeed; failures of single files stay in the returned moves.
  // Tests that look at the run's own error or at its interrupted flag call QuarantineTicked
  // directly.
  std::vector<QuarantineMove> Quarantine() {
    QuarantineRun run = QuarantineTicked(session_);
    EXPECT_FALSE(run.error) << run.error;
    return std::move(run.moves);
  }

  // The manifest's held records, read back.
  std::vector<QuarantineRecord> Held() {
    const QuarantineListing listing = ListQuarantined();
    EXPECT_FALSE(listing.error) << listing.error;
    return listing.held;
  }

  // Declaration order matters: homeVariable_ reads home_'s path while it is being constructed, so
  // home_ must come first. Destruction runs in reverse, so the variable's guard ends before the
  // folder it names.
  TempFolder home_;
  testing::ScopedHome homeVariable_{home_.Path().string()};
  TempFolder files_;
  ScanSession session_;
};

TEST_F(QuarantineTest, MovesTickedFilesAndRemovesTheirRows) {
  const auto a = files_.Write("a/virus.exe", "A");
  const auto keep = files_.Write("a/keep.exe", "K");
  const auto b = files_.Write("b/c/other.dll", "B");
  AddRow(a, true);
  AddRow(keep, false);
  AddRow(b, true);

  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_TRUE(moves[0].moved && moves[1].moved);
  // Only the file name is carried over: b/c/other.dll is likewise stored as other.dll, directly in
  // the folder.
  EXPECT_EQ(moves[0].destination, (Vault() / "virus.exe").string());
  EXPECT_EQ(ReadBytes(Vault() / "virus.exe"), Bytes("A"));
  EXPECT_EQ(ReadBytes(Vault() / "other.dll"), Bytes("B"));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(keep));
  EXPECT_EQ(RowPaths(), std::vector<std::string>{keep.string()});

  struct stat st {};
  ASSERT_EQ(::stat(Vault().c_str(), &st), 0);
  // Only the owner may enter or list the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(QuarantineTest, ATakenNameGetsAFreeNumberedOne) {
  // The folder exists before the run here, with files in it but no manifest, and the move has to
  // accept that.
  fs::create_directory(Vault());
  const auto earlier = Vault() / "same.exe";
  WriteText(earlier, "earlier");
  WriteText(Vault() / "same.exe.002", "taken too");
  const auto one = files_.Write("x/same.exe", "one");
  const auto two = files_.Write("y/same.exe", "two");
  AddRow(one, true);
  AddRow(two, true);

  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].destination, (Vault() / "same.exe.001").string());
  // Numbers are checked against the disk and against this run's own moves. The first file finds
  // same.exe taken and gets .001; the second finds .001 just used and .002 occupied, so it gets
  // .003.
  EXPECT_EQ(moves[1].destination, (Vault() / "same.exe.003").string());
  EXPECT_EQ(ReadBytes(earlier), Bytes("earlier"));
  EXPECT_EQ(ReadBytes(Vault() / "same.exe.001"), Bytes("one"));
  EXPECT_EQ(ReadBytes(Vault() / "same.exe.002"), Bytes("taken too"));
  EXPECT_EQ(ReadBytes(Vault() / "same.exe.003"), Bytes("two"));
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(QuarantineTest, FilesThatCannotBeMovedKeepTheirTickedRows) {
  // Missing files cannot be moved; the search from the top passes them over.
  const auto gone1 = files_.Path() / "gone1.exe";
  const auto gone2 = files_.Path() / "gone2.exe";
  const auto plain = files_.Write("plain.exe", "p");
  AddRow(gone1.string(), true);
  AddRow(files_.Write("ok1.exe", "1"), true);
  AddRow(gone2.string(), true);
  AddRow(plain, false);
  AddRow(files_.Write("ok2.exe", "2"), true);

  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), 4u);
  // One entry for each ticked row in row order, failures included. The unticked plain.exe has no
  // entry, so index 3 is ok2.exe although its row is the fifth.
  const bool moved[] = {false, true, false, true};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(moves[i].moved, moved[i]) << moves[i].source;
    EXPECT_EQ(moves[i].destination.empty(), !moved[i]);

  }
  // Rows are removed while the failed ones stay between them, so this also checks that the
  // remaining rows keep their order and that no neighbour is dropped.
  EXPECT_EQ(RowPaths(), (std::vector<std::string>{gone1.string(), gone2.string(), plain.string()}));
  EXPECT_TRUE(List().IsTicked(0) && List().IsTicked(1));
  EXPECT_TRUE(fs::exists(Vault() / "ok1.exe") && fs::exists(Vault() / "ok2.exe"));
  EXPECT_EQ(std::count_if(moves.begin(), moves.end(), [](const auto& m) { return !m.moved; }), 2);
}

TEST_F(QuarantineTest, NoTickedRowStillMakesTheFolderAndReports) {
  // (the manifest is started with the folder)
  AddRow(files_.Write("a.exe", "a"), false);
  EXPECT_TRUE(Quarantine().empty());
  EXPECT_TRUE(fs::is_directory(Vault()));
  EXPECT_EQ(List().Count(), 1);
}


// Uses lstat, so a link reports its own mode and not its target's. The mask keeps the setuid,
// setgid and sticky bits. The failure value cannot equal a masked mode, so a missing file shows up
// as a mismatch.
std::uint32_t ModeOf(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFFFFF;
}

// Whatever is swapped in after the rating, only the rated file may move; the
// row stays ticked with the reason.
TEST_F(QuarantineTest, OnlyTheRatedFileMoves) {
  // One way of changing the tree between rating and move, with the error it must give. The swap is
  // a plain function pointer, so its lambdas cannot capture and get both folders as arguments.
  struct Case {
    const char* what;
    void (*swap)(const fs::path& tree, const fs::path& elsewhere);
    ErrorKind error;
  };
  const Case cases[] = {
      {"folder swapped for a link",
       [](const fs::path& tree, const fs::path& elsewhere) {
         fs::rename(tree / "sub", tree / "sub.old");
         // The linked folder holds its own important.db, so the listed path still resolves to a
         // regular file. Following the link would move a file that was never rated.
         fs::create_directory_symlink(elsewhere, tree / "sub");
       },
       ErrorKind::kFolderOnPathIsLink},
      {"file swapped for a folder",
       [](const fs::path& tree, const fs::path&) {
         fs::remove(tree / "sub/important.db");
         fs::create_directories(tree / "sub/important.db/inside");
       },
       ErrorKind::kNotRegularFile},
      {"file swapped for another",
       [](const fs::path& tree, const fs::path&) {
         // The rated file is renamed and not deleted, so it still exists and the new file cannot
         // be given its inode number. The replacement has the same five bytes, so neither size nor
         // content tells the two apart.
         fs::rename(tree / "sub/important.db", tree / "sub/old.db");
         std::ofstream(tree / "sub/important.db") << "rated";
       },
       ErrorKind::kNotTheRatedFile},
      {"file changed size",
       [](const fs::path& tree, const fs::path&) { std::ofstream(tree / "sub/important.db", std::ios::app) << "!"; },
       ErrorKind::kNotTheRatedFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder tree, elsewhere;
    const auto rated = tree.Write("sub/important.db", "rated");
    elsewhere.Write("important.db", "never rated");
    ScanSession session;
    testing::AddFinding(session, rated.string(), 50);
    session.Findings().SetTicked(0, true);
    // Must come after AddFinding, since the finding has to describe the file as it was before the
    // swap.
    c.swap(tree.Path(), elsewhere.Path());

    const QuarantineRun run = QuarantineTicked(session);
    ASSERT_EQ(run.moves.size(), 1u);
    EXPECT_FALSE(run.moves[0].moved);
    EXPECT_EQ(run.moves[0].error.kind, c.error) << run.moves[0].error;
    EXPECT_TRUE(session.Findings().IsTicked(0));
    EXPECT_EQ(ReadBytes(elsewhere.Path() / "important.db"), Bytes("never rated"));
    // The cases share one quarantine folder, as HOME stays the same while the tree and the session
    // are new for each. A file moved in any case would be found here.
    EXPECT_FALSE(fs::exists(Vault() / "important.db"));
  }
}

TEST_F(QuarantineTest, AListedLinkIsNotMovedAndKeepsItsTickedRow) {
  const auto target = files_.Write("real.exe", "payload");
  const auto link = files_.Path() / "link.exe";
  fs::create_symlink(target, link);
  // The rating read the target through the link: the finding has its identity.
  AddRow(link.string(), true);

  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_FALSE(moves[0].moved);
  // A link as the last part of the path has its own error, distinct from kFolderOnPathIsLink for a
  // link further up.
  EXPECT_EQ(moves[0].error.kind, ErrorKind::kSymbolicLink) << moves[0].error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), Bytes("payload"));
  EXPECT_TRUE(List().IsTicked(0));
}

// Stored files are plain data owned by the runner; the record keeps what they were.
TEST_F(QuarantineTest, StoredFilesArePlainDataAndTheRecordKeepsModeAndOwner) {
  const auto setuid = files_.Write("a/su.exe", "setuid payload");
  const bool root = ::geteuid() == 0;
  if (root) {
    // Changing the owner needs root, so the owner is tested only then. This comes before the chmod
    // because chown can clear the setuid bit.
    ASSERT_EQ(::chown(setuid.c_str(), 1234, 5678), 0);
  }
  ASSERT_EQ(::chmod(setuid.c_str(), 04755), 0);
  // A file with another link is copied, so the other link keeps its mode.
  const auto linked = files_.Write("b/linked.exe", "linked payload");
  ASSERT_EQ(::chmod(linked.c_str(), 04711), 0);
  fs::create_hard_link(linked, files_.Path() / "other-link");
  AddRow(setuid.string(), true);
  AddRow(linked.string(), true);

  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), 2u);
  ASSERT_TRUE(moves[0].moved && moves[1].moved) << moves[0].error << moves[1].error;
  for (const char* name : {"su.exe", "linked.exe"}) {
    struct stat st {};
    ASSERT_EQ(::lstat((Vault() / name).c_str(), &st), 0);
    // Setuid and execute bits are both gone: 04755 and 04711 each become 0600, so a stored file
    // cannot be run directly.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    EXPECT_EQ(st.st_uid, ::geteuid()) << name;
  }
  // Hard links share one inode and therefore one mode. Had the file been renamed and then set to
  // 0600, this other name would have changed with it.
  EXPECT_EQ(ModeOf(files_.Path() / "other-link"), 04711u);
  EXPECT_EQ(ReadBytes(files_.Path() / "other-link"), Bytes("linked payload"));
  EXPECT_FALSE(fs::exists(linked));

  const auto held = Held();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].original, setuid.string());
  EXPECT_EQ(held[0].stored, "su.exe");
  EXPECT_EQ(held[0].kept.mode, 04755u);
  if (root) {
    EXPECT_EQ(held[0].kept.owner, 1234u);
  }
  // The length of "setuid payload": 6 + 1 + 7 bytes.
  EXPECT_EQ(held[0].kept.size, 14u);
  EXPECT_EQ(held[0].kept.digest, Sha256Of("setuid payload"));
  EXPECT_EQ(held[0].percent, 50);
  EXPECT_EQ(held[1].kept.mode, 04711u);
}

TEST_F(QuarantineTest, ManyEqualNamesAllFindFreeNamesAndLongNamesAreShortened) {
  // The first file takes setup.exe and the other 1004 take .001 to .1004, so the number grows to
  // four digits after .999 instead of running out.
  constexpr int kCount = 1005;  // past the three-digit form
  for (int i = 0; i < kCount; ++i) AddRow(files_.Write("d" + std::to_string(i) + "/setup.exe", "x").string(), true);
  const std::string longName = std::string(251, 'n') + ".exe";  // 255 bytes
  AddRow(files_.Write("long1/" + longName, "1").string(), true);
  AddRow(files_.Write("long2/" + longName, "2").string(), true);

  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), kCount + 2u);
  std::set<std::string> stored;
  for (const auto& move : moves) {
    ASSERT_TRUE(move.moved) << move.source << ": " << move.error;
    stored.insert(fs::path(move.destination).filename().string());
  }
  // A set drops duplicates, so equal sizes mean that no two files were given the same stored name.
  EXPECT_EQ(stored.size(), moves.size());
  EXPECT_TRUE(stored.contains("setup.exe") && stored.contains("setup.exe.001") && stored.contains("setup.exe.1004"));
  const std::string shortened = fs::path(moves.back().destination).filename().string();
  // The full name with .001 would be 259 bytes, over the usual 255-byte limit for one name. It is
  // cut to 251 bytes, which here removes .exe, and the suffix brings it back to 255.
  EXPECT_EQ(shortened, longName.substr(0, 251) + ".001");
  EXPECT_EQ(ReadBytes(moves.back().destination), Bytes("2"));
  EXPECT_EQ(Held().size(), moves.size());
  EXPECT_EQ(List().Count(), 0);
}

// A file with other hard links is moved all the same; how many still reach
// it is said, since through them it stays runnable.
TEST_F(QuarantineTest, OtherHardLinksToAMovedFileAreCounted) {
  const auto linked = files_.Write("t/mal.exe", "linked");
  fs::create_directories(files_.Path() / "elsewhere");
  fs::create_hard_link(linked, files_.Path() / "elsewhere/still-here.exe");
  fs::create_hard_link(linked, files_.Path() / "elsewhere/and-here.exe");
  const auto single = files_.Write("t/single.exe", "single");
  AddRow(linked.string(), true);
  AddRow(single.string(), true);
  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_TRUE(moves[0].moved) << moves[0].error;
  // The file has three names in all; the one being moved is not counted, which leaves two.
  EXPECT_EQ(moves[0].otherLinks, 2u);
  EXPECT_TRUE(moves[1].moved) << moves[1].error;
  EXPECT_EQ(moves[1].otherLinks, 0u);
  EXPECT_FALSE(fs::exists(linked));
  EXPECT_EQ(ReadBytes(Vault() / "mal.exe"), Bytes("linked"));
  EXPECT_EQ(ReadBytes(files_.Path() / "elsewhere/still-here.exe"), Bytes("linked"));
}

TEST(ShortenedNameTest, CutsWholeUtf8SequencesOnly) {
  EXPECT_EQ(ShortenedName("abc", 10), "abc");
  // The limit counts bytes. The character takes bytes 3 to 5, so a limit of 4 falls inside it and
  // the whole character goes, giving 2 bytes; a limit of 5 keeps it.
  EXPECT_EQ(ShortenedName("ab\xE4\xB8\xAD", 4), "ab");     // never half a character
  EXPECT_EQ(ShortenedName("ab\xE4\xB8\xAD", 5), "ab\xE4\xB8\xAD");
  // 0xFF cannot begin a UTF-8 sequence, so there is no character to keep whole and the cut falls
  // at exactly 4 bytes.
  EXPECT_EQ(ShortenedName("ab\xFF\xB8\xAD", 4), "ab\xFF\xB8");  // not UTF-8: plain bytes
}

TEST_F(QuarantineTest, AMissingHomeFolderIsReportedOnceAndNothingMoves) {
  // The home folder itself is absent, and the run must report that instead of creating it.
  homeVariable_.Set((home_.Path() / "gone").string());
  const auto a = files_.Write("a.exe", "a");
  AddRow(a.string(), true);
  AddRow(files_.Write("b.exe", "b").string(), true);
  const QuarantineRun run = QuarantineTicked(session_);
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->path, (home_.Path() / "gone").string());
  EXPECT_TRUE(run.error->Is(std::errc::no_such_file_or_directory)) << run.error;
  // The error belongs to the run, so there are no entries for single files, and both rows stay in
  // the list.
  EXPECT_TRUE(run.moves.empty());
  EXPECT_EQ(List().Count(), 2);
  EXPECT_TRUE(fs::exists(a));
}

TEST_F(QuarantineTest, AStopBeforeAFileLeavesItAndTheRestInPlace) {
  const auto a = files_.Write("a.exe", "a");
  AddRow(a.string(), true);
  // Already set when the run starts, so the stop is seen before the first file is touched. That
  // file still gets an entry, with kStopped as its reason.
  const std::atomic<bool> stop{true};
  const QuarantineRun run = QuarantineTicked(session_, &stop);
  EXPECT_TRUE(run.interrupted);
  ASSERT_EQ(run.moves.size(), 1u);
  EXPECT_FALSE(run.moves[0].moved);
  EXPECT_EQ(run.moves[0].error.kind, ErrorKind::kStopped);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_EQ(List().Count(), 1);
}

// Files go back bit for bit with their modes; nothing is overwritten and no
// planted link is followed on the way back.
TEST_F(QuarantineTest, RestorePutsFilesBackChecksThemAndNeverOverwrites) {
  const auto a = files_.Write("sub/a.exe", "alpha");
  const auto b = files_.Write("sub/b.exe", "bravo");
  const auto c = files_.Write("sub/c.exe", "charlie");
  const auto d = files_.Write("other/d.exe", "delta");
  // An unusual mode, so a restore that merely used a default could not pass.
  ASSERT_EQ(::chmod(a.c_str(), 0751), 0);
  for (const auto& path : {a, b, c, d}) AddRow(path.string(), true);
  ASSERT_EQ(Quarantine().size(), 4u);

  // b's original place is taken again; c's stored copy was tampered with;
  // d's folder became a link to somewhere else.
  WriteText(b, "newcomer");
  // Both size and digest now disagree with the record: "charlie" has 7 bytes, "tampered" has 8.
  WriteText(Vault() / "c.exe", "tampered");
  TempFolder elsewhere;
  fs::rename(files_.Path() / "other", files_.Path() / "other.old");
  fs::create_directory_symlink(elsewhere.Path(), files_.Path() / "other");

  const std::vector<std::string> names{"a.exe", "b.exe", "c.exe", "d.exe", "nothing.exe"};
  const RestoreRun run = RestoreQuarantined(names, "");
  EXPECT_FALSE(run.error) << run.error;
  // One result for each name asked for, in the same order. A failure does not end the run, and a
  // name without a record gets its own kNotHeld.
  ASSERT_EQ(run.results.size(), 5u);
  EXPECT_TRUE(run.results[0].restored) << run.results[0].error;
  EXPECT_EQ(ReadBytes(a), Bytes("alpha"));
  EXPECT_EQ(ModeOf(a), 0751u);
  EXPECT_FALSE(run.results[1].restored);
  EXPECT_TRUE(run.results[1].error.Is(std::errc::file_exists)) << run.results[1].error;
  EXPECT_EQ(ReadBytes(b), Bytes("newcomer"));
  EXPECT_FALSE(run.results[2].restored);
  EXPECT_EQ(run.results[2].error.kind, ErrorKind::kStoredFileChanged) << run.results[2].error;
  // The changed bytes must not be left at the original path when the check fails.
  EXPECT_FALSE(fs::exists(c));
  EXPECT_FALSE(run.results[3].restored);
  EXPECT_EQ(run.results[3].error.kind, ErrorKind::kFolderOnPathIsLink) << run.results[3].error;
  EXPECT_FALSE(fs::exists(elsewhere.Path() / "d.exe"));
  EXPECT_FALSE(run.results[4].restored);
  EXPECT_EQ(run.results[4].error.kind, ErrorKind::kNotHeld);

  // What stayed is still listed; --restore-to gives b back elsewhere.
  std::vector<std::string> stillHeld;
  for (const auto& record : Held()) stillHeld.push_back(record.stored);
  // Only a.exe has left the list. A refused restore keeps its record, so it can be tried again, as
  // b.exe is below.
  EXPECT_EQ(stillHeld, (std::vector<std::string>{"b.exe", "c.exe", "d.exe"}));
  TempFolder into;
  const RestoreRun to = RestoreQuarantined(std::vector<std::string>{"b.exe"}, into.Path().string());
  ASSERT_EQ(to.results.size(), 1u);
  EXPECT_TRUE(to.results[0].restored) << to.results[0].error;
  EXPECT_EQ(ReadBytes(into.Path() / "b.exe"), Bytes("bravo"));
  EXPECT_EQ(Held().size(), 2u);
}

TEST_F(QuarantineTest, RestoreNeedsAManifest) {
  const QuarantineListing none = ListQuarantined();
  ASSERT_TRUE(none.error);
  EXPECT_EQ(none.error->kind, ErrorKind::kNoQuarantineFolder);
  EXPECT_EQ(none.error->path, Vault().string());
  // The second state: the folder exists and holds a file, but without a manifest nothing says
  // where the file came from, so the restore is refused and the file stays.
  fs::create_directories(Vault());
  WriteText(Vault() / "a.exe", "a");
  const RestoreRun run = RestoreQuarantined(std::vector<std::string>{"a.exe"}, "");
  ASSERT_TRUE(run.error);
  EXPECT_EQ(run.error->kind, ErrorKind::kNoManifest) << run.error;
  EXPECT_TRUE(fs::exists(Vault() / "a.exe"));
}

// Across file systems the file is copied, verified, then removed; restored
// the same way.
TEST_F(QuarantineTest, AcrossFileSystemsTheMoveCopiesVerifiesAndRemoves) {
  struct stat tmp {}, shm {};
  // A rename cannot cross file systems, so the copying path is reached only if the two device
  // numbers differ. On one device the test would pass without testing it.
  if (::stat(files_.Path().c_str(), &tmp) != 0 || ::stat("/dev/shm", &shm) != 0 || tmp.st_dev == shm.st_dev ||
      ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system";
  }
  // mkdtemp writes the final name over the X characters, so this must be a writable array, and the
  // path is built from it only after the call.
  char pattern[] = "/dev/shm/drevlin-home-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path home(pattern);
  homeVariable_.Set(home.string());
  const auto a = files_.Write("a.exe", "across");
  ASSERT_EQ(::chmod(a.c_str(), 0750), 0);
  AddRow(a.string(), true);
  const auto moves = Quarantine();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_TRUE(moves[0].moved) << moves[0].error;
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(ModeOf(home / "Virus-Quarantine/a.exe"), 0600u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(home / "Virus-Quarantine")) names.push_back(e.path().filename());
  // Directory iteration has no defined order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.exe", "manifest.jsonl"})) << "no temporary copy left";

  const RestoreRun run = RestoreQuarantined(std::vector<std::string>{"a.exe"}, "");
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_TRUE(run.results[0].restored) << run.results[0].error;
  EXPECT_EQ(ReadBytes(a), Bytes("across"));
  EXPECT_EQ(ModeOf(a), 0750u);
  EXPECT_FALSE(fs::exists(home / "Virus-Quarantine/a.exe"));
  // This home is a bare path with no guard object, so the test removes it itself.
  fs::remove_all(home);
}

// Across file systems, a source that vanishes while it is copied leaves the
// copy as the only one: it is kept and recorded, never removed. The source
// goes when the copy's temporary file appears; should the move remove it
// first, the move is simply done. Either way the file is in the quarantine.
TEST_F(QuarantineTest, ASourceGoneDuringTheCopyLeavesTheCopyKeptAndRecorded) {
  struct stat tmp {}, shm {};
  if (::stat(files_.Path().c_str(), &tmp) != 0 || ::stat("/dev/shm", &shm) != 0 || tmp.st_dev == shm.st_dev ||
      ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system";
  }
  char pattern[] = "/dev/shm/drevlin-home-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path home(pattern);
  homeVariable_.Set(home.string());
  // inotify can only watch a folder that exists. This run has no rows, so it moves nothing.
  Quarantine();  // makes the folder, to be watched
  // One mebibyte makes the copy last longer, which gives the other thread a better chance to
  // remove the source before the copy is done.
  const std::string bytes(1 << 20, 'x');
  const auto a = files_.Write("a.exe", bytes);
  AddRow(a.string(), true);

  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // The watch must be in place before the move starts. A creation missed here would leave the
  // thread blocked in read, and the join would never return.
  ASSERT_GE(::inotify_add_watch(watch, (home / "Virus-Quarantine").c_str(), IN_CREATE), 0);
  std::thread remover([&] {
    // The buffer is read as inotify_event records, so it needs their alignment.
    alignas(inotify_event) char buffer[4096];
    for (bool seen = false; !seen;) {
      const ssize_t n = ::read(watch, buffer, sizeof buffer);
      if (n <= 0) return;
      // One read can return several events. Each is a fixed header followed by len bytes of padded
      // name, so the step to the next one is the sum of both.
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        seen = seen || (event->len > 0 && std::string_view(event->name).starts_with(".drevlin-copy."));
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    ::unlink(a.c_str());
  });
  const auto moves = Quarantine();
  // Joining comes before closing, since the thread reads from this descriptor, and before the
  // checks, since the thread may still be removing the source.
  remover.join();
  ::close(watch);

  ASSERT_EQ(moves.size(), 1u);
  EXPECT_FALSE(fs::exists(a));
  // Both outcomes are valid, depending on which side removes the source first. If the thread wins,
  // the row counts as not moved and the error's path names the kept copy, not the source.
  if (!moves[0].moved) {
    EXPECT_EQ(moves[0].error.kind, ErrorKind::kCopyKept) << moves[0].error;
    EXPECT_EQ(moves[0].error.path, (home / "Virus-Quarantine/a.exe").string());
  }
  EXPECT_EQ(ReadBytes(home / "Virus-Quarantine/a.exe"), Bytes(bytes)) << "the only copy";
  const QuarantineListing listing = ListQuarantined();
  // Recorded exactly once in either outcome, so the kept copy can still be found through the
  // manifest.
  ASSERT_EQ(listing.held.size(), 1u);
  EXPECT_EQ(listing.held[0].stored, "a.exe");
  fs::remove_all(home);
}

}  // namespace
}  // namespace drevlin
