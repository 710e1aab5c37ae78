#include <shlobj.h>
#include <windows.h>

#include "platform/config_folder.h"
#include "platform/win32/wide_text.h"

namespace drevlin {

// %APPDATA%, the roaming application data folder: the settings travel with
// the user's profile.
std::optional<ConfigPlace> ConfigFolderPlace() {
  PWSTR roaming = nullptr;
  std::optional<ConfigPlace> place;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming)) && roaming != nullptr &&
      *roaming != L'\0') {
    place = ConfigPlace{win32::FromWide(roaming), "Drevlin"};
  }
  ::CoTaskMemFree(roaming);  // owed even when the call failed
  return place;
}

}  // namespace drevlin
