// The quarantine's manifest as a journal: appended a line at a time, never
// rewritten; what a crash leaves is settled by the next run; damaged lines
// are named and skipped.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sha256.h"
#include "scan/quarantine.h"
#include "scan/quarantine_delete.h"
#include "scan/quarantine_manifest.h"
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

std::string Slurp(const fs::path& path) {
  const auto bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

void Append(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

bool Contains(const std::vector<QuarantineNote>& notes, NoteKind kind, int line) {
  for (const auto& note : notes) {
    if (note.kind == kind && note.line == line) return true;
  }
  return false;
}

class QuarantineJournalTest : public ::testing::Test {
 protected:
  fs::path Vault() const { return home_.Path() / "Virus-Quarantine"; }
  fs::path Manifest() const { return Vault() / "manifest.jsonl"; }

  QuarantineRun QuarantinePaths(const std::vector<fs::path>& paths) {
    ScanSession session;
    for (const auto& path : paths) testing::AddFinding(session, path.string(), 60);
    for (int r = 0; r < session.Findings().Count(); ++r) session.Findings().SetTicked(r, true);
    QuarantineRun run = QuarantineTicked(session);
    EXPECT_FALSE(run.error) << run.error;
    return run;
  }

  std::vector<std::string> HeldNames(const QuarantineListing& listing) {
    std::vector<std::string> names;
    for (const auto& record : listing.held) names.push_back(record.stored);
    return names;
  }

  // An intent line for `original` stored as `stored`, as written just
  // before a move.
  static std::string IntentFor(const fs::path& original, const std::string& stored,
                               const std::string& copyTemp = {}) {
    struct stat st {};
    EXPECT_EQ(::stat(original.c_str(), &st), 0);
    QuarantineRecord record;
    record.stored = stored;
    record.original = original.string();
    record.time = 1700000000;
    record.percent = 60;
    record.kept = {0755, static_cast<std::uint32_t>(st.st_uid), static_cast<std::uint32_t>(st.st_gid),
                   static_cast<std::uint64_t>(st.st_size), {}};
    record.rated = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::uint64_t>(st.st_size)};
    record.copyTemp = copyTemp;
    return QuarantineManifest::IntentLine(record);
  }

  TempFolder home_;
  testing::ScopedHome homeVariable_{home_.Path().string()};
  TempFolder files_;
};

// Each file gets an intent line before its move and a record after; lines
// are only ever added, to the same file.
TEST_F(QuarantineJournalTest, EachMoveIsAnnouncedThenRecordedAndNothingIsRewritten) {
  ASSERT_EQ(QuarantinePaths({files_.Write("a.exe", "alpha")}).Failed(), 0);
  const std::string first = Slurp(Manifest());
  struct stat before {};
  ASSERT_EQ(::stat(Manifest().c_str(), &before), 0);

  const auto run = QuarantinePaths({files_.Write("b.exe", "bravo"), files_.Path() / "gone.exe"});
  EXPECT_EQ(run.Failed(), 1);
  ASSERT_TRUE(RestoreQuarantined(std::vector<std::string>{"a.exe"}, "").results.at(0).restored);
  const std::string after = Slurp(Manifest());
  struct stat now {};
  ASSERT_EQ(::stat(Manifest().c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, before.st_ino) << "the manifest was replaced";
  ASSERT_EQ(after.substr(0, first.size()), first) << "earlier lines changed";

  std::vector<std::string> events;
  for (const std::string& line : Lines(after)) events.push_back(nlohmann::json::parse(line)["event"]);
  // gone.exe never moved: its intent is closed at once.
  EXPECT_EQ(events, (std::vector<std::string>{"intent", "quarantined", "intent", "quarantined", "intent",
                                              "abandoned", "restore-intent", "restored"}));
  EXPECT_EQ(HeldNames(ListQuarantined()), std::vector<std::string>{"b.exe"});
}

// What a kill leaves between an intent and its outcome is settled by the
// next opening: a file stored is recorded, a copy whose original was never
// removed goes again, a move that never happened is closed, and stale
// temporary files are removed.
TEST_F(QuarantineJournalTest, TheNextRunSettlesWhatACrashLeft) {
  fs::create_directories(Vault());
  ::chmod(Vault().c_str(), 0700);
  // Renamed in, not yet made plain data nor recorded.
  const auto renamed = files_.Write("renamed.exe", "renamed payload");
  std::string manifest = IntentFor(renamed, "renamed.exe");
  fs::rename(renamed, Vault() / "renamed.exe");
  // Copied in, original not yet removed (a second link stands for the copy).
  const auto copied = files_.Write("copied.exe", "copied payload");
  manifest += IntentFor(copied, "copied.exe");
  fs::create_hard_link(copied, Vault() / "copied.exe");
  // Announced only.
  const auto untouched = files_.Write("untouched.exe", "untouched");
  manifest += IntentFor(untouched, "untouched.exe");
  std::ofstream(Manifest(), std::ios::binary) << manifest;
  Append(Vault() / ".drevlin-copy.abcdefghij", "half a copy");

  const QuarantineListing listing = ListQuarantined();
  ASSERT_FALSE(listing.error) << listing.error;
  ASSERT_EQ(HeldNames(listing), std::vector<std::string>{"renamed.exe"});
  EXPECT_EQ(listing.held[0].original, renamed.string());
  EXPECT_EQ(listing.held[0].kept.mode, 0755u);
  EXPECT_EQ(listing.held[0].kept.digest, Sha256Of("renamed payload"));
  struct stat st {};
  ASSERT_EQ(::stat((Vault() / "renamed.exe").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_TRUE(Contains(listing.notes, NoteKind::kCutShortCompleted, 1));
  EXPECT_TRUE(Contains(listing.notes, NoteKind::kCutShortUndone, 2));

  EXPECT_EQ(ReadBytes(copied), Bytes("copied payload"));
  EXPECT_FALSE(fs::exists(Vault() / "copied.exe"));
  EXPECT_EQ(ReadBytes(untouched), Bytes("untouched"));
  EXPECT_FALSE(fs::exists(Vault() / ".drevlin-copy.abcdefghij"));

  // Settled once: the next opening finds nothing left to do.
  const QuarantineListing again = ListQuarantined();
  EXPECT_TRUE(again.notes.empty()) << static_cast<int>(again.notes.front().kind);
  const RestoreRun restored = RestoreQuarantined(std::vector<std::string>{"renamed.exe"}, "");
  ASSERT_TRUE(restored.results.at(0).restored) << restored.results[0].error;
  EXPECT_EQ(ReadBytes(renamed), Bytes("renamed payload"));
}

// A damaged line is named with its number and skipped; the lines around it
// still count, the file is left as it is, and new lines go after it.
TEST_F(QuarantineJournalTest, DamagedLinesAreNamedSkippedAndNeverRewritten) {
  const auto victim = files_.Write("elsewhere/victim.txt", "not yours");
  ASSERT_EQ(QuarantinePaths({files_.Write("good1.exe", "1")}).Failed(), 0);
  const std::string valid = Lines(Slurp(Manifest())).back();  // the record of good1.exe
  auto forged = [&](const std::string& stored) {
    auto line = nlohmann::json::parse(valid);
    line["stored"] = stored;
    return line.dump() + "\n";
  };
  const std::pair<std::string, NoteKind> damaged[] = {
      {"not json\n", NoteKind::kLineNotAnEntry},
      {"{\"event\": \"quarantined\", \"stored\": \"x\"}\n", NoteKind::kLineBadField},
      {forged("../elsewhere/victim.txt"), NoteKind::kLineStoredOutside},
      {forged(".."), NoteKind::kLineStoredOutside},
      {forged(std::string("a\0b", 3)), NoteKind::kLineStoredOutside},
      {forged("manifest.jsonl"), NoteKind::kLineStoredOutside},
      {"{\"event\": \"restored\", \"stored\": \"never-held\"}\n", NoteKind::kLineRestoreNotHeld},
      {"{\"event\": \"renamed\"}\n", NoteKind::kLineUnknownEvent},
      // Held already: which original is right cannot be told.
      {forged("good1.exe"), NoteKind::kLineTakenTwice},
  };
  for (const auto& [line, kind] : damaged) Append(Manifest(), line);
  ASSERT_EQ(QuarantinePaths({files_.Write("good2.exe", "2")}).Failed(), 0);
  Append(Manifest(), "{\"event\": \"quarant");  // cut short
  const std::string bytes = Slurp(Manifest());

  const QuarantineListing listing = ListQuarantined();
  EXPECT_FALSE(listing.error) << listing.error;
  EXPECT_EQ(HeldNames(listing), (std::vector<std::string>{"good1.exe", "good2.exe"}));
  ASSERT_EQ(listing.notes.size(), std::size(damaged) + 1);
  for (std::size_t i = 0; i < std::size(damaged); ++i) {
    EXPECT_EQ(listing.notes[i].kind, damaged[i].second) << i;
    EXPECT_EQ(listing.notes[i].line, static_cast<int>(i) + 3);
    EXPECT_EQ(listing.notes[i].path, Manifest().string());
  }
  EXPECT_EQ(listing.notes[2].stored, "../elsewhere/victim.txt");
  EXPECT_TRUE(Contains(listing.notes, NoteKind::kLineCutShort, 14));
  EXPECT_EQ(Slurp(Manifest()), bytes);

  // A forged name reaches nothing outside; the good records still work, and
  // the line cut short stays apart from the next.
  const RestoreRun run = RestoreQuarantined(std::vector<std::string>{"../elsewhere/victim.txt", "good2.exe"}, "");
  ASSERT_EQ(run.results.size(), 2u);
  EXPECT_FALSE(run.results[0].restored);
  EXPECT_TRUE(run.results[1].restored) << run.results[1].error;
  EXPECT_EQ(ReadBytes(victim), Bytes("not yours"));
  EXPECT_EQ(Slurp(Manifest()).substr(0, bytes.size()), bytes);
  EXPECT_EQ(HeldNames(ListQuarantined()), std::vector<std::string>{"good1.exe"});
}

TEST_F(QuarantineJournalTest, AStoredFileThatIsGoneIsNamedWithItsLine) {
  ASSERT_EQ(QuarantinePaths({files_.Write("a.exe", "a"), files_.Write("b.exe", "b")}).Failed(), 0);
  fs::remove(Vault() / "a.exe");
  const QuarantineListing listing = ListQuarantined();
  EXPECT_EQ(HeldNames(listing), (std::vector<std::string>{"a.exe", "b.exe"}));
  ASSERT_EQ(listing.notes.size(), 1u);
  EXPECT_EQ(listing.notes[0].kind, NoteKind::kStoredFileGone);
  EXPECT_EQ(listing.notes[0].line, 2);
  EXPECT_EQ(listing.notes[0].stored, "a.exe");
  EXPECT_EQ(listing.notes[0].path, (files_.Path() / "a.exe").string());
}

// A file whose name looks like one of our temporaries is stored out of
// their form and stays through any later run, and given back by its name.
TEST_F(QuarantineJournalTest, NamesLikeOurTemporariesAreStoredApartAndKept) {
  const auto copyLike = files_.Write(".drevlin-copy.report.exe", "report");
  const auto writeLike = files_.Write(".drevlin-write.x", "x");
  const auto upper = files_.Write(".DREVLIN-COPY.upper", "upper");
  ASSERT_EQ(QuarantinePaths({copyLike, writeLike, upper}).Failed(), 0);

  const QuarantineListing listing = ListQuarantined();
  EXPECT_EQ(HeldNames(listing), (std::vector<std::string>{"_.drevlin-copy.report.exe", "_.drevlin-write.x",
                                                          "_.DREVLIN-COPY.upper"}));
  EXPECT_TRUE(listing.notes.empty()) << static_cast<int>(listing.notes.front().kind);
  EXPECT_EQ(ReadBytes(Vault() / "_.drevlin-copy.report.exe"), Bytes("report"));
  EXPECT_EQ(ReadBytes(Vault() / "_.drevlin-write.x"), Bytes("x"));

  const RestoreRun run = RestoreQuarantined(std::vector<std::string>{"_.drevlin-copy.report.exe"}, "");
  ASSERT_TRUE(run.results.at(0).restored) << run.results[0].error;
  EXPECT_EQ(ReadBytes(copyLike), Bytes("report"));
}

// The clean-up after a crash removes the temporary an open intent names and
// nothing else; an intent of an older version, which names none, still has
// any name of that form removed, but never one a record holds.
TEST_F(QuarantineJournalTest, TheCleanUpRemovesOnlyWhatAnOpenIntentMayHaveLeft) {
  ASSERT_EQ(QuarantinePaths({files_.Write("first.exe", "1")}).Failed(), 0);
  // Stored as it was named by a version that did not keep such names apart.
  QuarantineRecord old;
  old.stored = ".drevlin-copy.oldstored";
  old.original = (files_.Path() / "old.exe").string();
  old.time = 1700000000;
  old.kept = {0644, 0, 0, 3, Sha256Of("old")};
  Append(Vault() / old.stored, "old");
  Append(Manifest(), QuarantineManifest::QuarantinedLine(old));
  const auto untouched = files_.Write("untouched.exe", "u");
  Append(Manifest(), IntentFor(untouched, "untouched.exe", ".drevlin-copy.announced1"));
  Append(Vault() / ".drevlin-copy.announced1", "half a copy");
  Append(Vault() / ".drevlin-copy.stranger01", "not announced");

  QuarantineListing listing = ListQuarantined();
  EXPECT_EQ(HeldNames(listing), (std::vector<std::string>{"first.exe", ".drevlin-copy.oldstored"}));
  EXPECT_TRUE(listing.notes.empty()) << static_cast<int>(listing.notes.front().kind);
  EXPECT_FALSE(fs::exists(Vault() / ".drevlin-copy.announced1"));
  EXPECT_TRUE(fs::exists(Vault() / ".drevlin-copy.stranger01"));
  EXPECT_EQ(ReadBytes(Vault() / old.stored), Bytes("old"));
  EXPECT_EQ(ReadBytes(untouched), Bytes("u"));

  Append(Manifest(), IntentFor(untouched, "untouched.exe"));
  listing = ListQuarantined();
  EXPECT_FALSE(fs::exists(Vault() / ".drevlin-copy.stranger01"));
  EXPECT_EQ(ReadBytes(Vault() / old.stored), Bytes("old"));
  EXPECT_EQ(HeldNames(listing), (std::vector<std::string>{"first.exe", ".drevlin-copy.oldstored"}));
  EXPECT_TRUE(listing.notes.empty()) << static_cast<int>(listing.notes.front().kind);
}

// A record that cannot be written (here the file size limit, as a full
// disk would) is said for its file, with where the file now is; nothing
// more moves, and the next run records it from its intent.
TEST_F(QuarantineJournalTest, ARecordThatCannotBeWrittenIsSaidAndSettledNextTime) {
  const auto a = files_.Write("a.exe", "alpha");
  const auto b = files_.Write("b.exe", "bravo");
  ASSERT_EQ(QuarantinePaths({a}).Failed(), 0);
  const std::size_t intentLength = Lines(Slurp(Manifest())).at(0).size() + 1;
  // Given back, a.exe is the same file again: its next intent is as long.
  ASSERT_TRUE(RestoreQuarantined(std::vector<std::string>{"a.exe"}, "").results.at(0).restored);
  const auto limit = static_cast<rlim_t>(fs::file_size(Manifest()) + intentLength);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < limit) GTEST_SKIP() << "file size limit too low";
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  tight.rlim_cur = limit;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  ScanSession session;
  for (const auto& path : {a, b}) testing::AddFinding(session, path.string(), 60);
  for (int r = 0; r < session.Findings().Count(); ++r) session.Findings().SetTicked(r, true);
  const QuarantineRun run = QuarantineTicked(session);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  ASSERT_FALSE(run.error) << run.error;
  ASSERT_EQ(run.moves.size(), 2u);
  EXPECT_TRUE(run.moves[0].moved);
  ASSERT_TRUE(run.moves[0].notRecorded);
  EXPECT_EQ(run.moves[0].notRecorded->kind, ErrorKind::kQuarantinedNotRecorded);
  EXPECT_EQ(run.moves[0].notRecorded->path, (Vault() / "a.exe").string());
  EXPECT_TRUE(run.moves[0].notRecorded->Is(std::errc::file_too_large)) << *run.moves[0].notRecorded;
  EXPECT_EQ(run.NotRecorded(), 1);
  EXPECT_FALSE(run.moves[1].moved);
  EXPECT_EQ(run.moves[1].error.kind, ErrorKind::kManifestFailedEarlier);
  EXPECT_EQ(ReadBytes(b), Bytes("bravo"));
  EXPECT_EQ(ReadBytes(Vault() / "a.exe"), Bytes("alpha"));

  const QuarantineListing listing = ListQuarantined();
  EXPECT_EQ(HeldNames(listing), std::vector<std::string>{"a.exe"});
  ASSERT_EQ(listing.notes.size(), 1u);
  EXPECT_EQ(listing.notes[0].kind, NoteKind::kCutShortCompleted);
  EXPECT_EQ(listing.notes[0].stored, "a.exe");
}

// Files another run moved meanwhile are said so, not as missing, and
// leave no line; a file simply gone is still said as gone.
TEST_F(QuarantineJournalTest, FilesAnotherRunMovedMeanwhileAreSaidSo) {
  const std::vector<fs::path> paths{files_.Write("a.exe", "a"), files_.Write("b.exe", "b")};
  ScanSession first, second;
  for (ScanSession* session : {&first, &second}) {
    for (const auto& path : paths) testing::AddFinding(*session, path.string(), 60);
    testing::AddFinding(*session, (files_.Path() / "never.exe").string(), 60);
    for (int r = 0; r < session->Findings().Count(); ++r) session->Findings().SetTicked(r, true);
  }
  ASSERT_EQ(QuarantineTicked(first).Failed(), 1);
  const std::string bytes = Slurp(Manifest());

  const QuarantineRun run = QuarantineTicked(second);
  ASSERT_EQ(run.moves.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(run.moves[i].moved);
    EXPECT_EQ(run.moves[i].error.kind, ErrorKind::kMovedMeanwhile) << run.moves[i].error;
  }
  EXPECT_TRUE(run.moves[2].error.Is(std::errc::no_such_file_or_directory)) << run.moves[2].error;
  EXPECT_EQ(Lines(Slurp(Manifest())).size(), Lines(bytes).size() + 2) << "only never.exe's intent and its end";
  EXPECT_EQ(HeldNames(ListQuarantined()), (std::vector<std::string>{"a.exe", "b.exe"}));
}

// A line longer than any record is named and skipped without being held in
// memory whole; the lines around it still count.
TEST_F(QuarantineJournalTest, ALineLongerThanTheLimitIsNamedAndSkipped) {
  ASSERT_EQ(QuarantinePaths({files_.Write("a.exe", "a")}).Failed(), 0);
  // 150 MB of zeros without a line end, as a hole, then the line's end.
  fs::resize_file(Manifest(), fs::file_size(Manifest()) + 150'000'000);
  Append(Manifest(), "\n");
  ASSERT_EQ(QuarantinePaths({files_.Write("b.exe", "b")}).Failed(), 0);

  const QuarantineListing listing = ListQuarantined();
  EXPECT_FALSE(listing.error) << listing.error;
  EXPECT_EQ(HeldNames(listing), (std::vector<std::string>{"a.exe", "b.exe"}));
  ASSERT_EQ(listing.notes.size(), 1u);
  EXPECT_EQ(listing.notes[0].kind, NoteKind::kLineTooLong);
  EXPECT_EQ(listing.notes[0].line, 3);
  EXPECT_EQ(listing.notes[0].path, Manifest().string());
}

// The limit falls exactly at kMaxLine, and reading a piece at a time finds
// what reading the whole finds, wherever the pieces break.
TEST(QuarantineManifestReaderTest, TheLineLimitHoldsWhereverThePiecesBreak) {
  const std::string atLimit(QuarantineManifest::kMaxLine, 'x');
  const std::string record =
      "{\"event\": \"abandoned\", \"stored\": \"x\"}\n";  // a line that counts, with nothing to hold
  struct Case {
    std::string bytes;
    std::vector<NoteKind> damaged;
    bool endsInsideALine;
  };
  const Case cases[] = {
      {atLimit + "\n" + record, {NoteKind::kLineNotAnEntry}, false},
      {atLimit + "y\n" + record, {NoteKind::kLineTooLong}, false},
      {record + atLimit + "y", {NoteKind::kLineTooLong}, true},
      {record + "{\"event\"", {NoteKind::kLineCutShort}, true},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{65536}, c.bytes.size()}) {
      SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes in pieces of " + std::to_string(piece));
      QuarantineManifestReader reader;
      for (std::size_t at = 0; at < c.bytes.size(); at += piece) reader.Feed(std::string_view(c.bytes).substr(at, piece));
      const QuarantineManifest manifest = std::move(reader).Finish();
      std::vector<NoteKind> damaged;
      for (const auto& note : manifest.Damaged()) damaged.push_back(note.kind);
      EXPECT_EQ(damaged, c.damaged);
      EXPECT_EQ(manifest.Lines(), 2);
      EXPECT_EQ(manifest.EndsInsideALine(), c.endsInsideALine);
    }
  }
}

// A delete is announced, done and recorded; a record whose stored file is
// gone is dropped the same way; a name not held is refused.
TEST_F(QuarantineJournalTest, ADeleteIsJournaledAndDropsAGoneRecord) {
  ASSERT_EQ(QuarantinePaths({files_.Write("a.exe", "a"), files_.Write("b.exe", "b"), files_.Write("c.exe", "c")})
                .Failed(),
            0);
  fs::remove(Vault() / "b.exe");
  const std::size_t before = Lines(Slurp(Manifest())).size();
  const DeleteRun run = DeleteQuarantined(std::vector<std::string>{"a.exe", "b.exe", "nope.exe"});
  ASSERT_FALSE(run.error) << *run.error;
  ASSERT_EQ(run.results.size(), 3u);
  EXPECT_TRUE(run.results[0].deleted) << run.results[0].error;
  EXPECT_TRUE(run.results[1].deleted) << run.results[1].error;
  EXPECT_FALSE(run.results[2].deleted);
  EXPECT_EQ(run.results[2].error.kind, ErrorKind::kNotHeld);
  EXPECT_FALSE(fs::exists(Vault() / "a.exe"));
  EXPECT_FALSE(fs::exists(files_.Path() / "a.exe"));

  std::vector<std::string> events;
  const auto lines = Lines(Slurp(Manifest()));
  for (std::size_t i = before; i < lines.size(); ++i) events.push_back(nlohmann::json::parse(lines[i])["event"]);
  EXPECT_EQ(events, (std::vector<std::string>{"delete-intent", "deleted", "delete-intent", "deleted"}));
  const QuarantineListing listing = ListQuarantined();
  EXPECT_EQ(HeldNames(listing), std::vector<std::string>{"c.exe"});
  EXPECT_TRUE(listing.notes.empty());
}

// Records and intents of older versions (no folder identity, no restore
// intent) still read; the new lines read back as written.
TEST(QuarantineManifestLinesTest, NewFieldsAreOptionalAndReadBack) {
  QuarantineRecord record{.stored = "a.exe", .original = "/d/a.exe", .root = "/d/", .time = 1, .percent = 60};
  QuarantineManifest old = QuarantineManifest::Parse(QuarantineManifest::QuarantinedLine(record));
  ASSERT_NE(old.FindHeld("a.exe"), nullptr);
  EXPECT_FALSE(old.FindHeld("a.exe")->rootId);

  record.rootReal = "/real/d";
  record.rootId = FileIdentity{.device = 7, .inode = 9, .inodeHigh = 3};
  const ReleaseIntent restore{.stored = "a.exe", .to = "/d/a.exe", .folder = {.device = 7, .inode = 11},
                              .temporary = ".drevlin-restore.abcdefghij"};
  const QuarantineManifest read = QuarantineManifest::Parse(
      QuarantineManifest::QuarantinedLine(record) + QuarantineManifest::ReleaseIntentLine(restore));
  ASSERT_NE(read.FindHeld("a.exe"), nullptr);
  EXPECT_EQ(read.FindHeld("a.exe")->rootReal, "/real/d");
  EXPECT_EQ(read.FindHeld("a.exe")->rootId, record.rootId);
  ASSERT_EQ(read.PendingReleases().size(), 1u);
  EXPECT_EQ(read.PendingReleases()[0].folder, restore.folder);
  EXPECT_EQ(read.PendingReleases()[0].temporary, restore.temporary);
  EXPECT_EQ(read.PendingReleases()[0].line, 2);
  EXPECT_TRUE(read.Damaged().empty());

  // An intent or a delete of a file not held is a damaged line.
  const QuarantineManifest stray = QuarantineManifest::Parse(
      QuarantineManifest::ReleaseIntentLine(restore) + QuarantineManifest::DeletedLine("a.exe", 1));
  ASSERT_EQ(stray.Damaged().size(), 2u);
  EXPECT_EQ(stray.Damaged()[0].kind, NoteKind::kLineRestoreNotHeld);
  EXPECT_EQ(stray.Damaged()[1].kind, NoteKind::kLineDeleteNotHeld);
}

// Every line is written as a JSON library dumps the same object (sorted
// keys, nothing but the needed escapes, U+FFFD for bytes that are not
// UTF-8), so what earlier versions and other readers took stays as it was,
// and it reads back whole: bytes that are not UTF-8, file numbers past the
// signed range, every optional field.
TEST(QuarantineManifestLinesTest, LinesAreWrittenAsBeforeAndReadBackWhole) {
  QuarantineRecord record{.stored = "b\xff\xfe\".exe\n",
                          .original = "/home/u/\xc3(q/\t\x1b.exe",
                          .root = "/home/\xe2\x82u/",
                          .rootReal = "/real/\x80x",
                          .rootId = FileIdentity{.device = 18446744073709551615u, .inode = 9223372036854775809u,
                                                 .inodeHigh = 77},
                          .time = -5,
                          .percent = 0,
                          .kept = {.mode = 04777, .owner = 1000, .group = 100, .size = 4096,
                                   .accessList = "D:P(A;;FA;;;SY)"},
                          .rated = {.device = 66306, .inode = 123456789, .size = 4096},
                          .copyTemp = ".drevlin-copy.\xfa" "12"};
  for (int i = 0; i < 32; ++i) record.kept.digest[i] = static_cast<std::uint8_t>(i * 7);
  // The line as the writer before this one wrote it, byte for byte.
  EXPECT_EQ(QuarantineManifest::QuarantinedLine(record),
            R"line({"access":"D:P(A;;FA;;;SY)","event":"quarantined","group":100,"mode":"4777","owner":1000,)line"
            R"line("path":"/home/u/�(q/\t\u001b.exe","path_bytes":[47,104,111,109,101,47,117,47,195,40,113,47,9,27,46,)line"
            R"line(101,120,101],"percent":0,"root":"/home/�u/","root_bytes":[47,104,111,109,101,47,226,130,117,47],)line"
            R"line("root_device":18446744073709551615,"root_inode":9223372036854775809,"root_inode_high":77,)line"
            R"line("root_real":"/real/�x","root_real_bytes":[47,114,101,97,108,47,128,120],"rules":[],)line"
            R"line("sha256":"00070e151c232a31383f464d545b626970777e858c939aa1a8afb6bdc4cbd2d9","size":4096,)line"
            R"line("stored":"b��\".exe\n","stored_bytes":[98,255,254,34,46,101,120,101,10],)line"
            R"line("time":"1969-12-31T23:59:55Z","unix_time":-5})line"
            "\n");

  record.rules = {{RuleId::kH1, 3}, {RuleId::kH2, 5, 2, 3}};
  const ReleaseIntent restore{.stored = record.stored, .to = "/to/x\xfe.exe", .folder = {.device = 5, .inode = 6,
                              .inodeHigh = 7}, .temporary = ".drevlin-restore.\xff"};
  for (const std::string& line :
       {QuarantineManifest::IntentLine(record), QuarantineManifest::QuarantinedLine(record),
        QuarantineManifest::AbandonedLine(record.stored), QuarantineManifest::RestoredLine(record.stored, "/t\xfe", 9),
        QuarantineManifest::ReleaseIntentLine(restore),
        QuarantineManifest::ReleaseIntentLine({.kind = ReleaseIntent::Kind::kDelete, .stored = record.stored}),
        QuarantineManifest::DeletedLine(record.stored, 1714564800)}) {
    EXPECT_EQ(line, nlohmann::json::parse(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  }

  const QuarantineManifest intended = QuarantineManifest::Parse(QuarantineManifest::IntentLine(record));
  const std::vector<QuarantineRecord> pending = intended.Pending();
  ASSERT_EQ(pending.size(), 1u);
  const QuarantineRecord& intent = pending[0];
  EXPECT_EQ(intent.stored, record.stored);
  EXPECT_EQ(intent.original, record.original);
  EXPECT_EQ(intent.root, record.root);
  EXPECT_EQ(intent.rootReal, record.rootReal);
  EXPECT_EQ(intent.rootId, record.rootId);
  EXPECT_EQ(intent.copyTemp, record.copyTemp);
  EXPECT_EQ(intent.rated, record.rated);
  EXPECT_EQ(intent.rules, record.rules);
  EXPECT_EQ(intent.kept.accessList, record.kept.accessList);
  const QuarantineManifest taken = QuarantineManifest::Parse(QuarantineManifest::QuarantinedLine(record) +
                                                             QuarantineManifest::ReleaseIntentLine(restore));
  ASSERT_NE(taken.FindHeld(record.stored), nullptr);
  const QuarantineRecord& held = *taken.FindHeld(record.stored);
  EXPECT_EQ(held.original, record.original);
  EXPECT_EQ(held.time, record.time);
  EXPECT_EQ(held.rules, record.rules);
  EXPECT_EQ(held.kept.digest, record.kept.digest);
  EXPECT_EQ(held.kept.mode, record.kept.mode);
  ASSERT_EQ(taken.PendingReleases().size(), 1u);
  EXPECT_EQ(taken.PendingReleases()[0].to, restore.to);
  EXPECT_EQ(taken.PendingReleases()[0].folder, restore.folder);
  EXPECT_EQ(taken.PendingReleases()[0].temporary, restore.temporary);
  EXPECT_TRUE(taken.Damaged().empty());
}

TEST(PlainStoredNameTest, OnlyOnePlainNameInsideTheFolder) {
  for (const char* name : {"a.exe", "..a", "a..", ".hidden", "名字.exe", "a\nb", "\xFF\xFE"}) {
    EXPECT_TRUE(IsPlainStoredName(name)) << name;
  }
  using namespace std::string_view_literals;
  for (std::string_view name : {""sv, "."sv, ".."sv, "../x"sv, "a/b"sv, "/abs"sv, "manifest.jsonl"sv, "a\0b"sv}) {
    EXPECT_FALSE(IsPlainStoredName(name)) << name;
  }
}

}  // namespace
}  // namespace drevlin
