#include "platform/folder_listing.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "platform/win32/folder_identity.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

namespace drevlin {

namespace {

// One FindFirstFileExW search, closed when it goes.
struct Search {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  bool pending = true;  // `data` holds an entry not yet handed out
  std::wstring folder;  // the `\\?\` form, ending with '\'
  ~Search() {
    if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
  }
};

Search* AsSearch(void* dir) { return static_cast<Search*>(dir); }

}  // namespace

std::optional<FolderListing> FolderListing::Open(const std::string& folderPath) {
  auto search = std::make_unique<Search>();
  search->folder = win32::LongPath(folderPath);
  if (search->folder.empty() || search->folder.back() != L'\\') search->folder += L'\\';
  const std::wstring pattern = search->folder + L'*';
  search->find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &search->data, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
  if (search->find == INVALID_HANDLE_VALUE) {
    // An empty folder (a drive's root has no "." entry) lists as empty.
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return std::nullopt;
    search->pending = false;
  }
  return FolderListing(search.release());
}

FolderListing::FolderListing(FolderListing&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}

FolderListing& FolderListing::operator=(FolderListing&& other) noexcept {
  if (this != &other) {
    delete AsSearch(dir_);
    dir_ = std::exchange(other.dir_, nullptr);
  }
  return *this;
}

FolderListing::~FolderListing() { delete AsSearch(dir_); }

bool FolderListing::Next(FolderEntry& entry) {
  Search* search = AsSearch(dir_);
  if (search == nullptr || search->find == INVALID_HANDLE_VALUE) return false;
  if (!search->pending && !::FindNextFileW(search->find, &search->data)) return false;
  search->pending = false;

  const WIN32_FIND_DATAW& data = search->data;
  entry.name = win32::FromWide(data.cFileName);
  entry.isFolder = false;
  entry.folder = {};
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return true;
  if (entry.name == "." || entry.name == "..") {
    entry.isFolder = true;
    return true;
  }
  // Followed, so a junction or a link to a folder is walked like a folder,
  // and its identity is the target's, which is what cuts a loop. One that
  // leads nowhere is treated as a file (it then simply opens to nothing).
  if (auto id = win32::IdentifyFolderAt(search->folder + data.cFileName)) {
    entry.isFolder = true;
    entry.folder = *id;
  }
  return true;
}

std::optional<FolderId> IdentifyFolder(const std::string& path) {
  return win32::IdentifyFolderAt(win32::LongPath(path));
}

}  // namespace drevlin
