#include "platform/home_folder.h"

#include <shlobj.h>
#include <windows.h>

#include "platform/win32/wide_text.h"

namespace drevlin {

// The user's profile folder, where the quarantine folder goes.
std::optional<std::string> HomeFolder() {
  PWSTR profile = nullptr;
  std::optional<std::string> folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &profile)) && profile != nullptr &&
      *profile != L'\0') {
    folder = win32::FromWide(profile);
  }
  ::CoTaskMemFree(profile);  // owed even when the call failed
  return folder;
}

}  // namespace drevlin
