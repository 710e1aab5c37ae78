#pragma once

#include <string>

namespace drevlin::winui {

// Opens the folder that holds `file` (a UTF-8 path) in the shell's file
// manager with the file selected. The file itself is never opened, so a
// suspicious program is never started this way. False when the shell cannot
// resolve the path (the file is gone, or the path is too long for it).
// Needs COM initialised on the calling thread.
bool ShowInFolder(const std::string& file);

}  // namespace drevlin::winui
