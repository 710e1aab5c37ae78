// A restore from the quarantine on C: to a folder on Z: (another volume, so a
// copy, a flush, a rename and a delete) whose process is ended at one of its
// steps: the next opening of the quarantine leaves the file in exactly one
// place, whole, with its record, and no temporary file anywhere. Windows has
// no fork, so the test starts its own executable again to run the restore
// that is ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/checked_move.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "rating/work_buffer.h"
#include "scan/quarantine.h"
#include "scan/quarantine_restore.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"
#include "support/pe_image_builder.h"
#include "win32_fixture.h"

namespace drevlin::testing {
namespace {

// Set in the child: the step to end at, and the stored name to restore.
constexpr wchar_t kStepVariable[] = L"DREVLIN_TEST_END_RESTORE_AT";
constexpr wchar_t kNameVariable[] = L"DREVLIN_TEST_END_RESTORE_NAME";
constexpr UINT kEndedCode = 9;

std::wstring Variable(const wchar_t* name) {
  wchar_t value[512] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, 512);
  return length > 0 && length < 512 ? std::wstring(value, length) : std::wstring();
}

// In the child: restores `stored` and ends the process at `step`. Running
// to the end is a failure: the step was never reached.
void RestoreEndedAt(MoveStep step, const std::string& stored) {
  VaultWait wait;
  wait.reached = [step](MoveStep at) {
    if (at == step) ::TerminateProcess(::GetCurrentProcess(), kEndedCode);
  };
  const std::vector<std::string> names{stored};
  RestoreQuarantined(names, "", wait);
  ADD_FAILURE() << "the restore never reached step " << static_cast<int>(step);
}

// Starts this executable on the running test alone, with the child's
// variables set: its exit code.
DWORD RunChild(MoveStep step, const std::string& stored) {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_brief=1 --gtest_filter=" +
                      win32::ToWide(std::string(test->test_suite_name()) + "." + test->name());
  ::SetEnvironmentVariableW(kStepVariable, std::to_wstring(static_cast<int>(step)).c_str());
  ::SetEnvironmentVariableW(kNameVariable, win32::ToWide(stored).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const bool ran = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                    &started) != 0;
  ::SetEnvironmentVariableW(kStepVariable, nullptr);
  ::SetEnvironmentVariableW(kNameVariable, nullptr);
  if (!ran) return static_cast<DWORD>(-1);
  win32::UniqueHandle process(started.hProcess);
  win32::UniqueHandle thread(started.hThread);
  ::WaitForSingleObject(process.Get(), INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.Get(), &code);
  return code;
}

// Names in `folder` that are one of our temporary files (the folder's lock
// file stays for good).
std::vector<std::string> Temporaries(const std::string& folder) {
  std::vector<std::string> found;
  const auto opened = Folder::Open(folder);
  if (!opened) return {"(cannot open " + folder + ")"};
  const auto names = opened->Names();
  if (!names) return {"(cannot list " + folder + ")"};
  for (const std::string& name : *names) {
    if (name.starts_with(".drevlin-") && name != ".drevlin-lock") found.push_back(folder + name);
  }
  return found;
}

std::optional<std::string> Read(const std::string& folder, const std::string& name) {
  const auto opened = Folder::Open(folder);
  if (!opened) return std::nullopt;
  auto bytes = opened->ReadFile(name);
  return bytes ? std::optional<std::string>(*bytes) : std::nullopt;
}

int HeldAs(const QuarantineListing& listing, const std::string& stored) {
  int count = 0;
  for (const QuarantineRecord& record : listing.held) count += record.stored == stored ? 1 : 0;
  return count;
}

struct EndedCase {
  const char* what;
  MoveStep step;
  bool restored;  // whether the settled outcome is the restore done, else undone
};

class RestoreEndedAcrossVolumes : public ::testing::TestWithParam<EndedCase> {};

TEST_P(RestoreEndedAcrossVolumes, TheNextOpeningSettlesIt) {
  const std::wstring childStep = Variable(kStepVariable);
  if (!childStep.empty()) {
    RestoreEndedAt(static_cast<MoveStep>(std::stoi(childStep)), win32::FromWide(Variable(kNameVariable)));
    return;
  }
  const EndedCase& c = GetParam();
  WinTempFolder onZ(kOtherVolume);
  const auto image = PeImageBuilder::Dropper().Build();
  const std::string bytes(image.begin(), image.end());
  onZ.Write("sub\\ended.exe", bytes);
  const std::string destination = onZ.Path() + "sub\\";

  ScanSession session;
  auto buffer = WorkBuffer::Allocate();
  ScanObserver quiet;
  session.Run(onZ.Path(), *buffer, quiet);
  ASSERT_EQ(session.Findings().Count(), 1u);
  session.Findings().SetTicked(0, true);
  const QuarantineRun taken = QuarantineTicked(session);
  ASSERT_EQ(taken.Failed(), 0);
  ASSERT_EQ(taken.moves.size(), 1u);
  const std::string vault = taken.folder + "\\";
  const std::string& storedPath = taken.moves[0].destination;
  const std::string stored = storedPath.substr(storedPath.find_last_of('\\') + 1);
  ASSERT_EQ(storedPath, vault + stored);

  ASSERT_EQ(RunChild(c.step, stored), kEndedCode) << "the child was not ended at its step";

  const QuarantineListing listing = ListQuarantined();
  ASSERT_FALSE(listing.error) << MessageOf(*listing.error);
  for (const QuarantineNote& note : listing.notes) {
    EXPECT_NE(note.kind, NoteKind::kStoredFileGone) << note.stored;
  }
  // In exactly one place, whole, with its record when it is held.
  EXPECT_EQ(HeldAs(listing, stored), c.restored ? 0 : 1);
  EXPECT_EQ(EntryExists(storedPath), !c.restored);
  EXPECT_EQ(EntryExists(destination + "ended.exe"), c.restored);
  EXPECT_EQ(c.restored ? Read(destination, "ended.exe") : Read(vault, stored), bytes);
  EXPECT_EQ(Temporaries(destination), std::vector<std::string>{});
  EXPECT_EQ(Temporaries(vault), std::vector<std::string>{});

  // Said once: the next opening finds nothing left to settle.
  const QuarantineListing again = ListQuarantined();
  EXPECT_TRUE(again.notes.empty()) << static_cast<int>(again.notes.front().kind);
  EXPECT_EQ(HeldAs(again, stored), HeldAs(listing, stored));

  // What stays held can still be given back whole (which also leaves the
  // quarantine as it was for the tests after this one).
  if (!c.restored) {
    const std::vector<std::string> names{stored};
    const RestoreRun back = RestoreQuarantined(names, "");
    ASSERT_TRUE(back.results.at(0).restored) << MessageOf(back.results[0].error);
    EXPECT_EQ(Read(destination, "ended.exe"), bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, RestoreEndedAcrossVolumes,
    ::testing::Values(EndedCase{"Announced", MoveStep::kAnnounced, false},
                      EndedCase{"CopyMade", MoveStep::kCopyMade, false},
                      EndedCase{"CopyFilled", MoveStep::kCopyFilled, false},
                      EndedCase{"CopyInPlace", MoveStep::kCopyInPlace, true},
                      EndedCase{"SourceRemoved", MoveStep::kSourceRemoved, true},
                      EndedCase{"Recorded", MoveStep::kRecorded, true}),
    [](const ::testing::TestParamInfo<EndedCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace drevlin::testing
