// The quarantine of findings inside archives: the archive on the disk moves
// once for all its member rows, its record keeps what its members were
// found to be, and it comes back whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "platform/path_separator.h"
#include "rating/work_buffer.h"
#include "scan/quarantine.h"
#include "scan/quarantine_manifest.h"
#include "scan/quarantine_restore.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"
#include "support/error_print.h"
#include "support/findings.h"
#include "support/pe_image_builder.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveForm;
using testing::PeImageBuilder;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteArchive;

// A zip whose two images are listed: "bin/drop.exe" (28 %) and, inside a
// nested zip, "inner.zip!low.exe" (5 %); and a text that is not.
std::vector<std::uint8_t> SetupZip() {
  const auto inner = WriteArchive(ArchiveForm::kZip, {{"low.exe", PeImageBuilder::Typical().Build()}});
  return WriteArchive(ArchiveForm::kZip, {{"readme.txt", testing::Bytes(std::string(2000, 'r'))},
                                          {"bin/drop.exe", PeImageBuilder::Dropper().Build()},
                                          {"inner.zip", inner}});
}

class QuarantineArchiveTest : public ::testing::Test {
 protected:
  fs::path Vault() const { return home_.Path() / "Virus-Quarantine"; }

  // Scans the tree as the window and drevlin-scan do, archives opened.
  void Scan(ScanSession& session) {
    auto buffer = WorkBuffer::Allocate();
    ScanObserver quiet;
    session.Run(WithTrailingSeparator(tree_.Path().string()), *buffer, quiet);
  }

  // The row whose path ends with `tail`, or -1.
  static int RowEndingWith(const FindingList& list, std::string_view tail) {
    for (int r = 0; r < list.Count(); ++r) {
      if (list.At(r).path.Whole().ends_with(tail)) return r;
    }
    return -1;
  }

  std::vector<QuarantineRecord> Held() {
    const QuarantineListing listing = ListQuarantined();
    EXPECT_FALSE(listing.error) << listing.error;
    EXPECT_TRUE(listing.notes.empty());
    return listing.held;
  }

  TempFolder home_;
  testing::ScopedHome homeVariable_{home_.Path().string()};
  TempFolder tree_;
};

// Two member rows of one zip and a file of its own: two moves, every row
// gone, and the zip's record holds both members, highest first.
TEST_F(QuarantineArchiveTest, AnArchiveMovesOnceForAllItsRows) {
  const auto zipBytes = SetupZip();
  const fs::path zip = tree_.Write("Downloads/setup.zip", zipBytes);
  const fs::path plain = tree_.Write("Downloads/tool.exe", PeImageBuilder::Dropper().Build());
  ScanSession session;
  Scan(session);
  FindingList& list = session.Findings();
  ASSERT_EQ(list.Count(), 3);
  const int drop = RowEndingWith(list, "setup.zip!bin/drop.exe");
  const int low = RowEndingWith(list, "setup.zip!inner.zip!low.exe");
  ASSERT_GE(drop, 0);
  ASSERT_GE(low, 0);
  const Finding dropFinding = list.At(drop);
  const Finding lowFinding = list.At(low);
  // One member row ticked is the archive ticked.
  list.SetTicked(low, true);
  list.SetTicked(RowEndingWith(list, "tool.exe"), true);

  std::map<std::string, std::set<std::string>> told;  // file moved -> rows told with it
  const QuarantineRun run = QuarantineTicked(session, nullptr, {}, [&](const Finding& row, const QuarantineMove& move) {
    EXPECT_TRUE(move.moved) << move.error;
    told[move.source].insert(row.path.Whole());
  });
  ASSERT_FALSE(run.error) << run.error;
  ASSERT_EQ(run.moves.size(), 2u);
  EXPECT_EQ(run.Failed(), 0);
  std::set<std::string> sources;
  for (const QuarantineMove& move : run.moves) sources.insert(move.source);
  EXPECT_EQ(sources, (std::set<std::string>{zip.string(), plain.string()}));
  EXPECT_EQ(told[zip.string()], (std::set<std::string>{dropFinding.path.Whole(), lowFinding.path.Whole()}));
  EXPECT_EQ(told[plain.string()].size(), 1u);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(fs::exists(zip));
  EXPECT_EQ(ReadBytes(Vault() / "setup.zip"), zipBytes);

  const std::vector<QuarantineRecord> held = Held();
  ASSERT_EQ(held.size(), 2u);
  const QuarantineRecord& record = held[0].stored == "setup.zip" ? held[0] : held[1];
  const QuarantineRecord& own = held[0].stored == "setup.zip" ? held[1] : held[0];
  EXPECT_EQ(record.original, zip.string());
  EXPECT_EQ(record.percent, dropFinding.Percent());
  EXPECT_EQ(record.rules, dropFinding.verdict.hits);
  ASSERT_EQ(record.members.size(), 2u);
  EXPECT_EQ(record.members[0].member, "bin/drop.exe");
  EXPECT_EQ(record.members[0].percent, dropFinding.Percent());
  EXPECT_EQ(record.members[0].rules, dropFinding.verdict.hits);
  EXPECT_EQ(record.members[1].member, "inner.zip!low.exe");
  EXPECT_EQ(record.members[1].percent, lowFinding.Percent());
  EXPECT_EQ(record.members[1].rules, lowFinding.verdict.hits);
  EXPECT_EQ(record.membersLeftOut, 0u);
  EXPECT_TRUE(own.members.empty());

  // Restore gives the archive back, byte for byte, where it was.
  const RestoreRun back = RestoreQuarantined(std::vector<std::string>{"setup.zip"}, "");
  ASSERT_EQ(back.results.size(), 1u);
  EXPECT_TRUE(back.results[0].restored) << back.results[0].error;
  EXPECT_EQ(back.results[0].destination, zip.string());
  EXPECT_EQ(ReadBytes(zip), zipBytes);
  EXPECT_EQ(Held().size(), 1u);
}

// An archive changed or swapped after the scan is not the one rated: it
// stays, with the reason, and keeps its ticked rows.
TEST_F(QuarantineArchiveTest, AnArchiveChangedSinceItWasRatedStays) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& zip)> change;
  };
  const Case cases[] = {
      {"grown", [](const fs::path& zip) { std::ofstream(zip, std::ios::binary | std::ios::app) << "!"; }},
      {"swapped for the same bytes",
       [](const fs::path& zip) {
         const auto bytes = ReadBytes(zip);
         fs::rename(zip, zip.string() + ".old");
         std::ofstream(zip, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path zip = tree_.Write("setup.zip", SetupZip());
    ScanSession session;
    Scan(session);
    ASSERT_EQ(session.Findings().Count(), 2);
    session.Findings().SetTicked(0, true);
    c.change(zip);
    const auto changed = ReadBytes(zip);

    const QuarantineRun run = QuarantineTicked(session);
    ASSERT_EQ(run.moves.size(), 1u);
    EXPECT_FALSE(run.moves[0].moved);
    EXPECT_EQ(run.moves[0].source, zip.string());
    EXPECT_EQ(run.moves[0].error.kind, ErrorKind::kNotTheRatedFile) << run.moves[0].error;
    ASSERT_EQ(session.Findings().Count(), 2);
    EXPECT_TRUE(session.Findings().IsTicked(0) && session.Findings().IsTicked(1));
    EXPECT_EQ(ReadBytes(zip), changed);
    EXPECT_TRUE(Held().empty());
    fs::remove_all(tree_.Path() / "setup.zip");
    fs::remove_all(tree_.Path() / "setup.zip.old");
  }
}

// The findings of an archive of very many listed members, or of members
// with very long names (here given as the walk gives them), cannot all go
// into one manifest line: the highest that fit are kept, the rest counted,
// and the archive still moves.
TEST_F(QuarantineArchiveTest, AnArchiveOfManyMembersKeepsWhatFitsItsLine) {
  struct Case {
    int members;
    std::size_t nameSize;
  };
  for (const Case c : {Case{3000, 60}, Case{5, 20000}}) {
    SCOPED_TRACE(c.members);
    const fs::path zip = tree_.Write("many" + std::to_string(c.members) + ".zip", "stands for an archive");
    ScanSession session;
    std::vector<std::int32_t> percents;
    for (int i = 0; i < c.members; ++i) {
      const std::int32_t percent = 5 + (i * 37) % 90;
      percents.push_back(percent);
      const std::string name = "folder-" + std::to_string(i) + "/" + std::string(c.nameSize, 'n') + ".exe";
      Verdict verdict = testing::ListedVerdict(percent);
      verdict.hits = {{RuleId::kH1, 5}, {RuleId::kS9, 3, 1}};
      session.FileListed(EntryPath(zip.string()).WithMembers(std::vector<std::string>{name}), std::move(verdict),
                         testing::IdentityOf(zip.string()));
    }
    session.Findings().SetTicked(0, true);

    const QuarantineRun run = QuarantineTicked(session);
    ASSERT_EQ(run.moves.size(), 1u);
    EXPECT_TRUE(run.moves[0].moved) << run.moves[0].error;
    EXPECT_EQ(session.Findings().Count(), 0);

    const std::vector<QuarantineRecord> held = Held();
    ASSERT_EQ(held.size(), 1u);
    const QuarantineRecord& record = held[0];
    ASSERT_GT(record.members.size(), 0u);
    ASSERT_GT(record.membersLeftOut, 0u);
    EXPECT_EQ(record.members.size() + record.membersLeftOut, static_cast<std::size_t>(c.members));
    // The ones kept are the highest.
    std::sort(percents.begin(), percents.end(), std::greater<>());
    for (std::size_t i = 0; i < record.members.size(); ++i) ASSERT_EQ(record.members[i].percent, percents[i]) << i;
    EXPECT_EQ(record.percent, percents.front());
    std::ifstream manifest(Vault() / "manifest.jsonl");
    for (std::string line; std::getline(manifest, line);) EXPECT_LE(line.size(), QuarantineManifest::kMaxLine);
    ASSERT_TRUE(RestoreQuarantined(std::vector<std::string>{record.stored}, "").results.at(0).restored);
  }
}

// A quarantine killed once the archive is in the quarantine but before its
// record is written is settled from its intent: the record has its members.
TEST_F(QuarantineArchiveTest, ARecordSettledAfterACrashKeepsItsMembers) {
  tree_.Write("setup.zip", SetupZip());
  const pid_t pid = ::fork();
  if (pid == 0) {
    ScanSession session;
    Scan(session);
    if (session.Findings().Count() == 2) {
      session.Findings().SetTicked(0, true);
      QuarantineTicked(session, nullptr, {}, {}, [](MoveStep step) {
        if (step == MoveStep::kRenamed) ::raise(SIGKILL);
      });
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  const QuarantineListing listing = ListQuarantined();
  ASSERT_FALSE(listing.error) << listing.error;
  ASSERT_EQ(listing.held.size(), 1u);
  const QuarantineRecord& record = listing.held[0];
  ASSERT_EQ(record.members.size(), 2u);
  EXPECT_EQ(record.members[0].member, "bin/drop.exe");
  EXPECT_EQ(record.members[1].member, "inner.zip!low.exe");
  EXPECT_EQ(record.percent, record.members[0].percent);
}

// The members' field is optional (older records and plain files lack it);
// any damaged form of it makes its line a damaged one.
TEST(QuarantineManifestMembersTest, DamagedMembersAreDamagedLines) {
  QuarantineRecord record{.stored = "a.zip", .original = "/d/a.zip", .time = 1, .percent = 40};
  record.members = {{"x\xff.exe", 40, {{RuleId::kH1, 5}}}, {"in.zip!y.exe", 9, {}}};
  record.membersLeftOut = 7;
  const std::string line = QuarantineManifest::QuarantinedLine(record);
  const QuarantineManifest read = QuarantineManifest::Parse(line);
  ASSERT_NE(read.FindHeld("a.zip"), nullptr);
  const QuarantineRecord& back = *read.FindHeld("a.zip");
  ASSERT_EQ(back.members.size(), 2u);
  EXPECT_EQ(back.members[0].member, "x\xff.exe");
  EXPECT_EQ(back.members[0].rules, record.members[0].rules);
  EXPECT_EQ(back.members[1].member, "in.zip!y.exe");
  EXPECT_EQ(back.membersLeftOut, 7u);

  const std::string members = line.substr(line.find("\"members\""), line.find(",\"mode\"") - line.find("\"members\""));
  const auto with = [&](const std::string& replacement) {
    std::string damaged = line;
    damaged.replace(damaged.find(members), members.size(), replacement);
    return damaged;
  };
  for (const std::string& bad : {
           with(R"("members":{})"),
           with(R"("members":[7])"),
           with(R"("members":[{"percent":5,"rules":[]}])"),
           with(R"("members":[{"member":"x.exe","percent":"5","rules":[]}])"),
           with(R"("members":[{"member":"x.exe","percent":5}])"),
           with(R"("members":[{"member":"x.exe","percent":5,"rules":[{"rule":"H99","points":1}]}])"),
           with(R"("members":[{"member_bytes":[300],"percent":5,"rules":[]}])"),
           with(R"("members":[],"members_left_out":-1)"),
       }) {
    SCOPED_TRACE(bad);
    const QuarantineManifest damaged = QuarantineManifest::Parse(bad);
    EXPECT_EQ(damaged.FindHeld("a.zip"), nullptr);
    ASSERT_EQ(damaged.Damaged().size(), 1u);
    EXPECT_EQ(damaged.Damaged()[0].kind, NoteKind::kLineBadField);
  }
}

}  // namespace
}  // namespace drevlin
