/*
 * Gives the Windows tests a scratch folder that lives as long as its WinTempFolder object. The
 * constructor claims a new, randomly named folder and keeps its path with the trailing '\' that
 * Write and RemoveTree rely on when they join names to it. The destructor empties the tree from
 * the inside out, since RemoveDirectoryW refuses a folder that still holds something.
 */
#include "win32_fixture.h"

#include <windows.h>

#include <random>
#include <span>
#include <stdexcept>

#include "platform/create_folder.h"
#include "platform/folder.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/write_file.h"

namespace drevlin::testing {

namespace {

// A link or junction is removed itself, never followed.
void RemoveTree(const std::string& folder) {
  const auto opened = Folder::Open(folder);
  auto listing = opened ? Folder::Listing::Open(*opened) : Result<Folder::Listing>(opened.error());
  if (listing) {
    FolderEntry entry;
    for (auto more = listing->Next(entry); more && *more; more = listing->Next(entry)) {
      const std::string path = folder + entry.name;
      const std::wstring wide = win32::LongPath(path);
      // DeleteFileW refuses a read-only file, so the attributes are reset before the entry goes.
      const DWORD attributes = ::GetFileAttributesW(wide.c_str());
      ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.kind == EntryKind::kFolder) {
        RemoveTree(path + "\\");
      } else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::RemoveDirectoryW(wide.c_str());
      } else {
        ::DeleteFileW(wide.c_str());
      }
    }
  }
  ::RemoveDirectoryW(win32::LongPath(folder).c_str());
}

}  // namespace

bool EntryExists(const std::string& path) {
  return ::GetFileAttributesW(win32::LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

std::string TempPath() {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  return win32::FromWide(temp);
}

}  // namespace

WinTempFolder::WinTempFolder() : WinTempFolder(TempPath()) {}

WinTempFolder::WinTempFolder(const std::string& parent) {
  std::random_device random;
  // CreateDirectoryW fails on a name already taken, so success means the folder is new. If this
  // throws, the destructor does not run.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = parent + "drevlin-win-" + std::to_string(random()) + "\\";
    if (::CreateDirectoryW(win32::LongPath(candidate).c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

WinTempFolder::~WinTempFolder() { RemoveTree(path_); }

std::string WinTempFolder::Write(const std::string& relative, std::string_view bytes) const {
  const std::string path = path_ + relative;
  const std::string folder(SplitLastName(path).first);
  // Creates the missing folders from the outside in: for "a\b\f.txt" first "a", then "a\b", where
  // no further '\' ends the loop. For a plain "f.txt", `folder` is one character shorter than
  // path_, so the loop is skipped.
  for (std::size_t at = path_.size(); at <= folder.size();) {
    const std::size_t next = folder.find('\\', at);
    CreateFolder(folder.substr(0, next), 0700);
    if (next == std::string::npos) break;
    at = next + 1;
  }
  const std::string name = path.substr(folder.size() + 1);
  WriteFileReplacing(folder, name, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  return path;
}

}  // namespace drevlin::testing
