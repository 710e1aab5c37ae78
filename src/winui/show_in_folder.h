#pragma once

#include <string>

#include "platform/error.h"

namespace drevlin::winui {

// Opens the folder that holds `file` (a UTF-8 path) in the shell's file
// manager with the file selected. The file itself is never opened, so a
// suspicious program is never started this way. Fails with why the shell
// could not (the file is gone, the path is too long for it, ...). Needs COM
// initialised on the calling thread.
Status ShowInFolder(const std::string& file);

// Opens `folder` itself in the shell's file manager; why not, when it cannot.
Status OpenFolderWindow(const std::string& folder);

}  // namespace drevlin::winui
