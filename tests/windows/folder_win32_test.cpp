// The Windows folder: links and junctions are never followed where the
// quarantine works, the walk's listing reports them as links, and a file
// goes into a store and back whole, with its attribute bits.
#include <windows.h>

#include <gtest/gtest.h>
#include <sddl.h>

#include <string>

// <windows.h> renames ReplaceFile to its wide form; Folder's is not that.
#undef ReplaceFile

#include "platform/checked_move.h"
#include "platform/config_folder.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/read_only_file.h"
#include "platform/win32/file_info.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "win32_fixture.h"

namespace drevlin::testing {
namespace {

class FolderWin32Test : public ::testing::Test {
 protected:
  // A symbolic link to the folder `target`, named `link`; false where the
  // system makes none (no right to, or no support: Wine 8 reports success
  // and makes nothing).
  bool LinkFolder(const std::string& link, const std::string& target) {
    const std::wstring name = win32::LongPath(link);
    ::CreateSymbolicLinkW(name.c_str(), win32::LongPath(target).c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }

  WinTempFolder folder;
};

TEST_F(FolderWin32Test, LinksAreNotFollowed) {
  folder.Write("real\\inner\\x.exe", "x");
  if (!LinkFolder(folder.Path() + "link", folder.Path() + "real")) GTEST_SKIP() << "no symbolic links here";
  const auto inner = Folder::OpenNoFollow(folder.Path() + "real\\inner");
  EXPECT_TRUE(inner) << MessageOf(inner.error());
  for (const std::string through : {"link", "link\\inner"}) {
    const auto opened = Folder::OpenNoFollow(folder.Path() + through);
    ASSERT_FALSE(opened) << through;
    EXPECT_TRUE(opened.error().Is(ErrorKind::kFolderOnPathIsLink)) << through;
  }
  auto top = Folder::OpenNoFollow(folder.Path());
  ASSERT_TRUE(top);
  EXPECT_EQ(top->Look("link")->kind, EntryKind::kLink);
  const auto child = top->MakeChild("link", 0700);
  ASSERT_FALSE(child);
  EXPECT_TRUE(child.error().Is(ErrorKind::kFolderOnPathIsLink));

  // The walk sees a link and where it leads, and the same folder both ways.
  auto listed = Folder::Open(folder.Path());
  ASSERT_TRUE(listed);
  auto listing = Folder::Listing::Open(*listed);
  ASSERT_TRUE(listing);
  FolderEntry entry;
  for (auto more = listing->Next(entry); more && *more; more = listing->Next(entry)) {
    EXPECT_EQ(entry.kind, entry.name == "link" ? EntryKind::kLink : EntryKind::kFolder) << entry.name;
  }
  EXPECT_EQ(*listed->TypeOf("link"), EntryKind::kFolder);
  EXPECT_TRUE(listed->OpenFolder("link", Links::kNoFollow).error().Is(std::errc::not_a_directory));
  auto viaLink = listed->OpenFolder("link");
  auto real = listed->OpenFolder("real");
  ASSERT_TRUE(viaLink && real);
  EXPECT_EQ(viaLink->Id(), real->Id());
  EXPECT_EQ(real->Id(), *IdentifyFolder(folder.Path() + "real"));
  auto up = viaLink->OpenFolder("..");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->Id(), listed->Id());
}

TEST_F(FolderWin32Test, StoreAndReturnKeepTheFileAndItsBits) {
  const std::string path = folder.Write("from\\x.exe", "the rated bytes");
  ASSERT_TRUE(::SetFileAttributesW(win32::LongPath(path).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  folder.Write("from\\busy.exe", "taken");
  auto from = Folder::OpenNoFollow(folder.Path() + "from");
  auto top = Folder::Open(folder.Path(), Hold::kPinned);
  ASSERT_TRUE(from && top);
  // The folder stays where it is while held.
  EXPECT_FALSE(::MoveFileExW(win32::LongPath(folder.Path() + "from").c_str(),
                             win32::LongPath(folder.Path() + "moved").c_str(), 0));
  auto store = top->MakeChild("store", 0700);
  ASSERT_TRUE(store) << MessageOf(store.error());
  ASSERT_TRUE(store->Lock());

  FileIdentity identity;
  {
    const auto rated = ReadOnlyFile::Open(path);
    ASSERT_TRUE(rated);
    identity = rated->Identity();
  }  // closed before it is stored
  StoredFile kept;
  FileIdentity other = identity;
  other.size += 1;
  EXPECT_TRUE(StoreFile(*from, "x.exe", other, *store, "x.exe", kept).error().Is(ErrorKind::kNotTheRatedFile));
  const Status stored = StoreFile(*from, "x.exe", identity, *store, "x.exe", kept);
  ASSERT_TRUE(stored) << MessageOf(stored.error());
  EXPECT_FALSE(EntryExists(path));
  EXPECT_EQ(kept.size, 15u);
  // Plain data in the store.
  const std::string storedPath = folder.Path() + "store\\x.exe";
  EXPECT_EQ(::GetFileAttributesW(win32::LongPath(storedPath).c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            0u);

  // Never over another file; given back whole, with its bits.
  EXPECT_TRUE(ReturnFile(*store, "x.exe", kept, *from, "busy.exe").error().Is(std::errc::file_exists));
  ASSERT_TRUE(ReturnFile(*store, "x.exe", kept, *from, "x.exe"));
  EXPECT_FALSE(EntryExists(storedPath));
  EXPECT_EQ(::GetFileAttributesW(win32::LongPath(path).c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  auto back = from->ReadFile("x.exe");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, "the rated bytes");
}

TEST_F(FolderWin32Test, APrivateFolderIsTheCallersAndOneOthersMayWriteIsSeen) {
  auto top = Folder::Open(folder.Path(), Hold::kPinned);
  ASSERT_TRUE(top);
  auto made = top->MakeChild("private", 0700);
  ASSERT_TRUE(made) << MessageOf(made.error());
  const auto own = made->OwnershipOf("");
  ASSERT_TRUE(own) << MessageOf(own.error());
  EXPECT_TRUE(own->ownedByCaller) << own->owner;
  EXPECT_FALSE(own->othersMayWrite);
  EXPECT_FALSE(own->owner.empty());

  // Everyone may write to this one.
  PSECURITY_DESCRIPTOR open = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1, &open,
                                                                     nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, open, FALSE};
  const bool made2 = ::CreateDirectoryW(win32::LongPath(folder.Path() + "shared").c_str(), &attributes);
  ::LocalFree(open);
  ASSERT_TRUE(made2);
  const auto shared = top->OwnershipOf("shared");
  ASSERT_TRUE(shared) << MessageOf(shared.error());
  if (!shared->othersMayWrite) GTEST_SKIP() << "the system keeps no access lists on folders here";
  EXPECT_TRUE(shared->ownedByCaller);
  EXPECT_TRUE(top->OwnershipOf("missing").error().Is(std::errc::no_such_file_or_directory));
}

// The configuration folder lies in the roaming application data folder and
// is made for the user alone: the owner check that refuses a folder others
// may write to lets it pass.
TEST(ConfigFolderWin32, LiesInAppDataAndIsMadeForTheUserAlone) {
  wchar_t appData[MAX_PATH] = {};
  ASSERT_GT(::GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH), 0u);
  const auto place = ConfigFolderPlace();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->base, win32::FromWide(appData));
  EXPECT_EQ(place->name, "Drevlin");
  EXPECT_EQ(ConfigFolderPath(), win32::FromWide(appData) + "\\Drevlin");

  const std::wstring path = win32::LongPath(*ConfigFolderPath());
  const bool existed = ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  {
    const auto made = OpenConfigFolder(ConfigOpen::kCreate);
    EXPECT_TRUE(made) << MessageOf(made.error());
    EXPECT_TRUE(OpenConfigFolder(ConfigOpen::kExisting));
  }
  // Left as it was found.
  if (!existed) ::RemoveDirectoryW(path.c_str());
}

// A cloud placeholder whose data is elsewhere is never opened for reading:
// the reason says why.
TEST_F(FolderWin32Test, APlaceholderIsNotRead) {
  const std::string path = folder.Write("cloud.exe", "MZ");
  ::SetFileAttributesW(win32::LongPath(path).c_str(), FILE_ATTRIBUTE_OFFLINE);
  if ((::GetFileAttributesW(win32::LongPath(path).c_str()) & win32::kDataNotLocal) == 0) {
    GTEST_SKIP() << "the file system keeps no offline bit";
  }
  const auto file = ReadOnlyFile::Open(path);
  ASSERT_FALSE(file);
  EXPECT_TRUE(file.error().Is(ErrorKind::kDataNotOnDisk));
}

// A file another program holds open (a log open in an editor) cannot be
// replaced: that is said as the file in use, never as a lack of rights.
TEST_F(FolderWin32Test, AFileHeldOpenIsInUseNotDenied) {
  const std::string log = folder.Write("tolbrin.log", "old");
  const HANDLE held = ::CreateFileW(win32::LongPath(log).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto open = Folder::Open(folder.Path());
  ASSERT_TRUE(open);
  const std::uint8_t bytes[] = {'n', 'e', 'w'};
  const Status replaced = open->ReplaceFile("tolbrin.log", bytes, 0644);
  ::CloseHandle(held);
  ASSERT_FALSE(replaced);
  EXPECT_TRUE(replaced.error().Is(std::errc::device_or_resource_busy)) << replaced.error().system.message();
  EXPECT_TRUE(open->ReplaceFile("tolbrin.log", bytes, 0644)) << "free again once closed";
}

}  // namespace
}  // namespace drevlin::testing
