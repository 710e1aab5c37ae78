#pragma once

#include <string>
#include <vector>

namespace drevlin::win32 {

// This program's arguments in UTF-8, the program's name first, split by
// SplitCommandLine from the wide command line (the narrow one is in the
// ANSI code page, which cannot hold every name).
std::vector<std::string> CommandLineArguments();

}  // namespace drevlin::win32
