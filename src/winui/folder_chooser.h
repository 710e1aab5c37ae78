#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace drevlin::winui {

// Shows the system's folder dialog (only file-system folders can be
// confirmed), owned by `owner`, with `title`, opening at `startFolder` when
// that is a folder. The chosen folder as UTF-8; nullopt when cancelled.
// Needs COM initialised on the calling thread.
std::optional<std::string> ChooseFolder(HWND owner, std::string_view title, const std::string& startFolder);

}  // namespace drevlin::winui
