#include "platform/win32/known_folder.h"

#include <shlobj.h>
#include <windows.h>

#include "platform/win32/wide_text.h"

namespace drevlin::win32 {

namespace {

std::optional<std::string> KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::optional<std::string> folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path)) && path != nullptr && *path != L'\0') {
    folder = FromWide(path);
  }
  ::CoTaskMemFree(path);  // owed even when the call failed
  return folder;
}

}  // namespace

std::optional<std::string> DownloadsFolder() { return KnownFolder(FOLDERID_Downloads); }

std::optional<std::string> LocalDataFolder() { return KnownFolder(FOLDERID_LocalAppData); }

}  // namespace drevlin::win32
