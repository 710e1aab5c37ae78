#pragma once

#include <string>
#include <system_error>

namespace drevlin::winui {

// Opens the folder that holds `file` (a UTF-8 path) in the shell's file
// manager with the file selected. The file itself is never opened, so a
// suspicious program is never started this way. Returns why the shell could
// not (the file is gone, the path is too long for it, ...); no error when it
// did. Needs COM initialised on the calling thread.
std::error_code ShowInFolder(const std::string& file);

// Opens `folder` itself in the shell's file manager; why not, when it cannot.
std::error_code OpenFolderWindow(const std::string& folder);

}  // namespace drevlin::winui
