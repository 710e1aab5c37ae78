// Moves into a store and back between volumes (Wine's C: and Z: are two on
// one Linux file system, where a plain rename would cross them unnoticed),
// read-only files among them, and the access list a stored file gets.
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/checked_move.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/read_only_file.h"
#include "platform/win32/access_list.h"
#include "platform/win32/long_path.h"
#include "platform/win32/unique_handle.h"
#include "win32_fixture.h"

namespace drevlin::testing {
namespace {

constexpr DWORD kBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

// Sorted names: a move leaves no temporary file behind.
// What a move said, as a code.
std::error_code Code(const Status& status) { return status ? std::error_code() : CodeOf(status.error()); }

std::vector<std::string> NamesIn(const Folder& folder) {
  std::vector<std::string> names = folder.Names().value();
  std::sort(names.begin(), names.end());
  return names;
}

DWORD Bits(const std::string& path) { return ::GetFileAttributesW(win32::LongPath(path).c_str()) & kBits; }

FileIdentity RatedIdentity(const std::string& path) {
  auto file = ReadOnlyFile::Open(path);
  return file ? file->Identity() : FileIdentity{};
}

// More than one read of the copy loop, not a multiple of it.
std::string Bytes() {
  std::string bytes(200'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

struct MoveCase {
  const char* name;
  bool sourceOnOther;  // the file's folder is on Z:, else on C:
  bool storeOnOther;
  DWORD bits;          // the file's read-only and hidden bits
};

class CheckedMoveWin32Test : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CheckedMoveWin32Test, StoresAndReturnsWholeOnceAndLeavesNothingElse) {
  const MoveCase& param = GetParam();
  WinTempFolder onC;
  WinTempFolder onZ(kOtherVolume);
  const WinTempFolder& source = param.sourceOnOther ? onZ : onC;
  const WinTempFolder& vault = param.storeOnOther ? onZ : onC;
  const std::string bytes = Bytes();
  const std::string path = source.Write("from\\x.exe", bytes);
  if (param.bits != 0) {
    ASSERT_TRUE(::SetFileAttributesW(win32::LongPath(path).c_str(), param.bits));
  }
  auto from = Folder::OpenNoFollow(source.Path() + "from");
  ASSERT_TRUE(from) << MessageOf(from.error());
  auto store = Folder::OpenNoFollow(vault.Path())->MakeChild("store", 0700);
  ASSERT_TRUE(store) << MessageOf(store.error());

  StoredFile kept;
  const std::error_code stored = Code(StoreFile(*from, "x.exe", RatedIdentity(path), *store, "x.exe", kept));
  ASSERT_FALSE(stored) << stored.message();
  EXPECT_FALSE(EntryExists(path));
  EXPECT_TRUE(NamesIn(*from).empty());
  EXPECT_EQ(NamesIn(*store), std::vector<std::string>{"x.exe"});
  EXPECT_EQ(store->ReadFile("x.exe").value(), bytes);
  EXPECT_EQ(kept.size, bytes.size());
  EXPECT_EQ(kept.mode & kBits, param.bits);
  EXPECT_EQ(Bits(vault.Path() + "store\\x.exe"), 0u);

  const std::error_code returned = Code(ReturnFile(*store, "x.exe", kept, *from, "x.exe"));
  ASSERT_FALSE(returned) << returned.message();
  EXPECT_TRUE(NamesIn(*store).empty());
  EXPECT_EQ(NamesIn(*from), std::vector<std::string>{"x.exe"});
  EXPECT_EQ(from->ReadFile("x.exe").value(), bytes);
  EXPECT_EQ(Bits(path), param.bits);
}

INSTANTIATE_TEST_SUITE_P(Volumes, CheckedMoveWin32Test,
                         ::testing::Values(MoveCase{"OtherToC", true, false, 0}, MoveCase{"CToOther", false, true, 0},
                                           MoveCase{"ReadOnlyOtherToC", true, false, kBits},
                                           MoveCase{"ReadOnlyCToOther", false, true, FILE_ATTRIBUTE_READONLY},
                                           MoveCase{"SameVolume", true, true, kBits}),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy across volumes is made under the name its caller announced, and
// never over an entry of that name.
TEST(CheckedMoveWin32, ACopyUsesTheAnnouncedTemporaryName) {
  WinTempFolder onC;
  WinTempFolder onZ(kOtherVolume);
  const std::string bytes = Bytes();
  const std::string path = onZ.Write("from\\x.exe", bytes);
  auto from = Folder::OpenNoFollow(onZ.Path() + "from");
  ASSERT_TRUE(from) << MessageOf(from.error());
  auto store = Folder::OpenNoFollow(onC.Path())->MakeChild("store", 0700);
  ASSERT_TRUE(store) << MessageOf(store.error());
  onC.Write("store\\.drevlin-copy.taken00000", std::string("not ours"));

  StoredFile kept;
  EXPECT_EQ(Code(StoreFile(*from, "x.exe", RatedIdentity(path), *store, "x.exe", ".drevlin-copy.taken00000", kept)),
            std::errc::file_exists);
  EXPECT_EQ(from->ReadFile("x.exe").value(), bytes);
  EXPECT_EQ(store->ReadFile(".drevlin-copy.taken00000").value(), "not ours");
  EXPECT_EQ(NamesIn(*store), std::vector<std::string>{".drevlin-copy.taken00000"});

  const std::error_code stored =
      Code(StoreFile(*from, "x.exe", RatedIdentity(path), *store, "x.exe", ".drevlin-copy.free000000", kept));
  ASSERT_FALSE(stored) << stored.message();
  EXPECT_EQ(NamesIn(*store), (std::vector<std::string>{".drevlin-copy.taken00000", "x.exe"}));
  EXPECT_EQ(store->ReadFile("x.exe").value(), bytes);
  EXPECT_TRUE(NamesIn(*from).empty());
}

// A restore across volumes cut short once its copy is in place (the step
// hook throws, standing for the process ending there): the copy sits under
// the file's name, private, and the stored file is untouched; settling it
// gives the copy its bits back, as the next opening of the quarantine does.
TEST(CheckedMoveWin32, AReturnCutShortAcrossVolumesIsSettled) {
  WinTempFolder onC;
  WinTempFolder onZ(kOtherVolume);
  const std::string bytes = Bytes();
  const std::string path = onZ.Write("from\\x.exe", bytes);
  ASSERT_TRUE(::SetFileAttributesW(win32::LongPath(path).c_str(), FILE_ATTRIBUTE_READONLY));
  auto from = Folder::OpenNoFollow(onZ.Path() + "from");
  ASSERT_TRUE(from) << MessageOf(from.error());
  auto store = Folder::OpenNoFollow(onC.Path())->MakeChild("store", 0700);
  ASSERT_TRUE(store) << MessageOf(store.error());
  StoredFile kept;
  ASSERT_TRUE(StoreFile(*from, "x.exe", RatedIdentity(path), *store, "x.exe", kept));

  struct CutShort {};
  const MoveSteps cut = [](MoveStep step) {
    if (step == MoveStep::kCopyInPlace) throw CutShort{};
  };
  EXPECT_THROW(ReturnFile(*store, "x.exe", kept, *from, "x.exe", ".drevlin-restore.abcdefghij", cut), CutShort);
  EXPECT_EQ(NamesIn(*from), std::vector<std::string>{"x.exe"});
  EXPECT_EQ(NamesIn(*store), std::vector<std::string>{"x.exe"});
  EXPECT_EQ(Bits(path), 0u);

  const std::error_code settled = Code(SettleReturnedFile(*from, "x.exe", kept));
  ASSERT_FALSE(settled) << settled.message();
  EXPECT_EQ(from->ReadFile("x.exe").value(), bytes);
  EXPECT_EQ(Bits(path), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  // Other bytes are not taken for the file given back.
  StoredFile other = kept;
  other.digest[0] ^= 1;
  EXPECT_EQ(Code(SettleReturnedFile(*from, "x.exe", other)), make_error_code(ErrorKind::kStoredFileChanged));
}

TEST(CheckedMoveWin32, RefusalsLeaveTheSourceAndNoCopy) {
  WinTempFolder onC;
  WinTempFolder onZ(kOtherVolume);
  const std::string path = onZ.Write("from\\x.exe", "the rated bytes");
  onC.Write("store\\taken.exe", "another file");
  auto from = Folder::OpenNoFollow(onZ.Path() + "from");
  auto store = Folder::OpenNoFollow(onC.Path() + "store");
  ASSERT_TRUE(from && store);
  const FileIdentity rated = RatedIdentity(path);
  StoredFile kept;
  FileIdentity grown = rated;
  grown.size += 1;
  EXPECT_EQ(Code(StoreFile(*from, "x.exe", grown, *store, "x.exe", kept)), ErrorKind::kNotTheRatedFile);
  EXPECT_EQ(Code(StoreFile(*from, "x.exe", rated, *store, "taken.exe", kept)), std::errc::file_exists);
  {
    // Another program writing to it: it is not moved while it may change.
    win32::UniqueHandle writer(::CreateFileW(win32::LongPath(path).c_str(), GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer.Valid());
    EXPECT_EQ(Code(StoreFile(*from, "x.exe", rated, *store, "x.exe", kept)), std::errc::device_or_resource_busy);
  }
  EXPECT_EQ(from->ReadFile("x.exe").value(), "the rated bytes");
  EXPECT_EQ(NamesIn(*store), std::vector<std::string>{"taken.exe"});

  // A stored file whose bytes changed is not given back.
  ASSERT_FALSE(Code(StoreFile(*from, "x.exe", rated, *store, "x.exe", kept)));
  kept.digest[0] ^= 1;
  EXPECT_EQ(Code(ReturnFile(*store, "x.exe", kept, *from, "x.exe")), ErrorKind::kStoredFileChanged);
  EXPECT_TRUE(NamesIn(*from).empty());
  EXPECT_EQ(NamesIn(*store), (std::vector<std::string>{"taken.exe", "x.exe"}));
}

// Whether every allowed entry of the open file's access list leaves out
// execution, and the list is protected from what the folder hands down.
struct AccessShape {
  bool isProtected = false;
  bool anyExecute = false;
  DWORD entries = 0;
};

AccessShape ShapeOf(const std::string& path) {
  AccessShape shape;
  win32::UniqueHandle file(::CreateFileW(win32::LongPath(path).c_str(), READ_CONTROL, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!file.Valid() || ::GetSecurityInfo(file.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                         &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return shape;
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  shape.isProtected = (control & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!::GetAce(dacl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    ++shape.entries;
    const ACCESS_MASK mask = static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask;
    if ((mask & (FILE_EXECUTE | GENERIC_EXECUTE | GENERIC_ALL)) != 0) shape.anyExecute = true;
  }
  ::LocalFree(descriptor);
  return shape;
}

std::string AccessListAt(const std::string& path) {
  win32::UniqueHandle file(::CreateFileW(win32::LongPath(path).c_str(), READ_CONTROL, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
  return file.Valid() ? win32::AccessListOf(file.Get()) : std::string();
}

class StoredAccessWin32Test : public ::testing::TestWithParam<bool> {};

TEST_P(StoredAccessWin32Test, NobodyMayRunAStoredFileAndRestoreGivesItsListBack) {
  WinTempFolder onC;
  WinTempFolder onZ(kOtherVolume);
  const std::string path = onC.Write("from\\x.exe", "MZ a program");
  auto from = Folder::OpenNoFollow(onC.Path() + "from");
  auto store = Folder::OpenNoFollow((GetParam() ? onZ : onC).Path())->MakeChild("store", 0700);
  ASSERT_TRUE(from && store);
  const std::string original = AccessListAt(path);
  if (original.empty()) GTEST_SKIP() << "no access lists on this file system";

  StoredFile kept;
  ASSERT_FALSE(Code(StoreFile(*from, "x.exe", RatedIdentity(path), *store, "x.exe", kept)));
  EXPECT_EQ(kept.accessList, original);
  const AccessShape stored = ShapeOf((GetParam() ? onZ : onC).Path() + "store\\x.exe");
  // Wine keeps no protected lists without extended attributes: it makes
  // the file private by its mode bits, but cannot show what the list says.
  if (stored.isProtected) {
    EXPECT_GE(stored.entries, 1u);
    EXPECT_FALSE(stored.anyExecute);
  }

  ASSERT_FALSE(Code(ReturnFile(*store, "x.exe", kept, *from, "x.exe")));
  EXPECT_EQ(AccessListAt(path), original);
  if (!stored.isProtected) GTEST_SKIP() << "the stored file's list could not be read back as written";
}

INSTANTIATE_TEST_SUITE_P(Volumes, StoredAccessWin32Test, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OtherVolume" : "SameVolume"; });

}  // namespace
}  // namespace drevlin::testing
