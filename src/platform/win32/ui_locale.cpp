/*
 * Gives the user's display language as a UTF-8 locale name such as en-US, or an empty string when
 * the lookup fails.
 */
#include "platform/ui_locale.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace drevlin {

std::string UiLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (::LCIDToLocaleName(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) <= 0) {
    return {};
  }
  return win32::FromWide(name);
}

}  // namespace drevlin
