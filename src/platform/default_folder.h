#pragma once

#include <string>

namespace drevlin {

// The folder both windows open with in 扫描路径: the home folder on Linux
// (the quarantine's home: $HOME, else the password entry), the Windows
// folder on Windows. Empty when the system names none: Start then asks for
// a folder.
std::string DefaultScanFolder();

}  // namespace drevlin
