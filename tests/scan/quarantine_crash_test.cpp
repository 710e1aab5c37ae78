// A quarantine, restore or delete killed at each of its steps, on one file
// system and across two: the next opening of the quarantine settles it so that the file
// is in exactly one place, whole, with its record, no temporary file is left
// anywhere, and what was settled is said once.
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/checked_move.h"
#include "platform/path_separator.h"
#include "rating/work_buffer.h"
#include "scan/quarantine.h"
#include "scan/quarantine_delete.h"
#include "scan/quarantine_restore.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"
#include "support/error_print.h"
#include "support/pe_image_builder.h"
#include "support/scoped_home.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;

// A tmpfs mounted on a folder of its own for the test's life: a second file
// system beside the disk. Not mounted where that is not allowed.
class SecondFileSystem {
 public:
  SecondFileSystem() {
    if (::geteuid() == 0 && ::mount("tmpfs", at_.Path().c_str(), "tmpfs", 0, "size=16m,mode=0755") == 0) {
      mounted_ = true;
    }
  }
  ~SecondFileSystem() {
    if (mounted_) ::umount2(at_.Path().c_str(), MNT_DETACH);
  }
  SecondFileSystem(const SecondFileSystem&) = delete;
  SecondFileSystem& operator=(const SecondFileSystem&) = delete;
  bool Mounted() const { return mounted_; }
  const fs::path& Path() const { return at_.Path(); }

 private:
  TempFolder at_;
  bool mounted_ = false;
};

// Every entry below `folder` named like one of our temporary files.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".drevlin-")) found.push_back(entry.path().string());
  }
  return found;
}

// Runs `action` in a child that is killed with SIGKILL when it reaches
// `step`: whether it was (else it ran to its end).
template <typename Action>
bool KilledAt(MoveStep step, Action action) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    VaultWait wait;
    wait.reached = [step](MoveStep at) {
      if (at == step) ::raise(SIGKILL);
    };
    action(wait);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

enum class Release { kQuarantine, kRestore, kDelete };

struct CrashCase {
  const char* what;
  Release release;
  MoveStep step;
  bool acrossFileSystems;
  bool done;  // whether the settled outcome is the move done, else undone
};

class QuarantineCrashTest : public ::testing::TestWithParam<CrashCase> {
 protected:
  TempFolder home_;
  testing::ScopedHome homeVariable_{home_.Path().string()};
};

TEST_P(QuarantineCrashTest, TheNextOpeningSettlesItOnce) {
  const CrashCase& c = GetParam();
  SecondFileSystem second;
  TempFolder sameDisk;
  if (c.acrossFileSystems && !second.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path scanned = (c.acrossFileSystems ? second.Path() : sameDisk.Path()) / "Downloads";
  fs::create_directories(scanned / "sub");
  const fs::path original = scanned / "sub" / "a.exe";
  const auto bytes = testing::PeImageBuilder::Dropper().Build();
  { std::ofstream(original, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }
  ::chmod(original.c_str(), 0751);

  const auto quarantine = [&](const MoveSteps& reached) {
    ScanSession session;
    auto buffer = WorkBuffer::Allocate();
    ScanObserver quiet;
    session.Run(WithTrailingSeparator(scanned.string()), *buffer, quiet);
    if (session.Findings().Count() != 1) return false;
    session.Findings().SetTicked(0, true);
    return QuarantineTicked(session, nullptr, {}, reached).Failed() == 0;
  };
  const fs::path stored = home_.Path() / "Virus-Quarantine" / "a.exe";
  const std::vector<std::string> names{"a.exe"};
  bool killed = false;
  if (c.release == Release::kQuarantine) {
    killed = KilledAt(c.step, [&](const VaultWait& wait) { quarantine(wait.reached); });
  } else {
    ASSERT_TRUE(quarantine({}));
    ASSERT_TRUE(fs::exists(stored));
    killed = KilledAt(c.step, [&](const VaultWait& wait) {
      if (c.release == Release::kRestore) {
        RestoreQuarantined(names, "", wait);
      } else {
        DeleteQuarantined(names, wait);
      }
    });
  }
  ASSERT_TRUE(killed) << "the step was never reached";

  const QuarantineListing listing = ListQuarantined();
  ASSERT_FALSE(listing.error) << *listing.error;
  for (const QuarantineNote& note : listing.notes) {
    EXPECT_NE(note.kind, NoteKind::kStoredFileGone) << note.stored;
  }
  // Where the file is: back at its place (a restore done, a quarantine
  // undone), held, or deleted.
  const bool held = c.release == Release::kQuarantine ? c.done : !c.done;
  const bool inPlace = !held && c.release != Release::kDelete;
  ASSERT_EQ(listing.held.size(), held ? 1u : 0u);
  EXPECT_EQ(fs::exists(stored), held);
  if (held) {
    EXPECT_EQ(ReadBytes(stored), bytes);
  }
  EXPECT_EQ(fs::exists(original), inPlace);
  if (inPlace) {
    EXPECT_EQ(ReadBytes(original), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(original.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
  }
  EXPECT_EQ(Temporaries(scanned), std::vector<std::string>{});
  EXPECT_EQ(Temporaries(home_.Path()), std::vector<std::string>{});

  // Said once: the next opening finds nothing left to settle.
  const QuarantineListing again = ListQuarantined();
  EXPECT_TRUE(again.notes.empty()) << static_cast<int>(again.notes.front().kind);
  EXPECT_EQ(again.held.size(), listing.held.size());

  // What stays held can still be given back whole.
  if (held) {
    const RestoreRun back = RestoreQuarantined(names, "");
    ASSERT_TRUE(back.results.at(0).restored) << back.results[0].error;
    EXPECT_EQ(ReadBytes(original), bytes);
  }
}

constexpr bool kSame = false;
constexpr bool kAcross = true;

INSTANTIATE_TEST_SUITE_P(
    EveryStep, QuarantineCrashTest,
    ::testing::Values(
        CrashCase{"QuarantineAnnounced", Release::kQuarantine, MoveStep::kAnnounced, kSame, false},
        CrashCase{"QuarantineRenamed", Release::kQuarantine, MoveStep::kRenamed, kSame, true},
        CrashCase{"QuarantineRecorded", Release::kQuarantine, MoveStep::kRecorded, kSame, true},
        CrashCase{"QuarantineCopyMade", Release::kQuarantine, MoveStep::kCopyMade, kAcross, false},
        CrashCase{"QuarantineCopyFilled", Release::kQuarantine, MoveStep::kCopyFilled, kAcross, false},
        CrashCase{"QuarantineCopyInPlace", Release::kQuarantine, MoveStep::kCopyInPlace, kAcross, false},
        CrashCase{"QuarantineSourceRemoved", Release::kQuarantine, MoveStep::kSourceRemoved, kAcross, true},
        CrashCase{"QuarantineRecordedAcross", Release::kQuarantine, MoveStep::kRecorded, kAcross, true},
        CrashCase{"RestoreAnnounced", Release::kRestore, MoveStep::kAnnounced, kSame, false},
        CrashCase{"RestoreRenamed", Release::kRestore, MoveStep::kRenamed, kSame, true},
        CrashCase{"RestoreRecorded", Release::kRestore, MoveStep::kRecorded, kSame, true},
        CrashCase{"RestoreAnnouncedAcross", Release::kRestore, MoveStep::kAnnounced, kAcross, false},
        CrashCase{"RestoreCopyMade", Release::kRestore, MoveStep::kCopyMade, kAcross, false},
        CrashCase{"RestoreCopyFilled", Release::kRestore, MoveStep::kCopyFilled, kAcross, false},
        CrashCase{"RestoreCopyInPlace", Release::kRestore, MoveStep::kCopyInPlace, kAcross, true},
        CrashCase{"RestoreSourceRemoved", Release::kRestore, MoveStep::kSourceRemoved, kAcross, true},
        CrashCase{"RestoreRecordedAcross", Release::kRestore, MoveStep::kRecorded, kAcross, true},
        CrashCase{"DeleteAnnounced", Release::kDelete, MoveStep::kAnnounced, kSame, false},
        CrashCase{"DeleteRemoved", Release::kDelete, MoveStep::kSourceRemoved, kSame, true},
        CrashCase{"DeleteRecorded", Release::kDelete, MoveStep::kRecorded, kSame, true}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace drevlin
