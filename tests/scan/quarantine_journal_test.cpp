// The quarantine's manifest as a journal: appended a line at a time, never
// rewritten; what a crash leaves is settled by the next run; damaged lines
// are named and skipped.
#include <sys/stat.h>
#include <unistd.h>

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
  static std::string IntentFor(const fs::path& original, const std::string& stored) {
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
