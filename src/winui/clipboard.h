#pragma once

#include <windows.h>

#include <string_view>

namespace drevlin::winui {

// Puts `text` on the clipboard as CF_UNICODETEXT (what every program can
// paste), replacing what was there, with `owner` as the clipboard's owner.
// False when the clipboard stays busy or the memory cannot be had; the
// clipboard is then left as it was.
bool CopyToClipboard(HWND owner, std::wstring_view text);

}  // namespace drevlin::winui
