#include "win32_fixture.h"

#include <windows.h>

#include <random>
#include <span>
#include <stdexcept>

#include "platform/create_folder.h"
#include "platform/folder_listing.h"
#include "platform/temp_file.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/write_file.h"

namespace drevlin::testing {

namespace {

void RemoveTree(const std::string& folder) {
  if (auto listing = FolderListing::Open(folder)) {
    FolderEntry entry;
    while (listing->Next(entry)) {
      if (entry.name == "." || entry.name == "..") continue;
      const std::string path = folder + entry.name;
      const std::wstring wide = win32::LongPath(path);
      ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.isFolder) {
        RemoveTree(path + "\\");
      } else {
        ::DeleteFileW(wide.c_str());
      }
    }
  }
  ::RemoveDirectoryW(win32::LongPath(folder).c_str());
}

}  // namespace

WinTempFolder::WinTempFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = win32::FromWide(temp) + "drevlin-win-" + std::to_string(random()) + "\\";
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
  const std::string folder = FolderOf(path);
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
