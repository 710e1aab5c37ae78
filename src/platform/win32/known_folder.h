#pragma once

#include <optional>
#include <string>

namespace drevlin::win32 {

// The user's Downloads folder, wherever the user has moved it; nullopt when
// the system names none.
std::optional<std::string> DownloadsFolder();

// %LOCALAPPDATA%: what stays on this machine (the logon watch's log).
std::optional<std::string> LocalDataFolder();

}  // namespace drevlin::win32
