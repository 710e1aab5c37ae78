#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace drevlin {

// A Windows command line (in UTF-8) split into its arguments by the rules
// programs there share: the program's name up to the first space or
// between quotes; then arguments separated by spaces and tabs, '"' quoting,
// 2n backslashes before a '"' giving n, 2n+1 giving n and a literal '"',
// and "" inside quotes a literal '"'.
// One exception: the shell's own completion of a folder ends it in '\'
// before the closing quote ("C:\my files\"), which those rules read as a
// literal quote that swallows the arguments after it. A quote that ends the
// argument (followed by a space, a tab or nothing) closes it instead, and
// the backslash before it stays a backslash: no file name can hold a '"'.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The system's own forms of a path a user typed: on Windows '/' is a
// separator like '\' and becomes one (except in the `\\?\` form, which the
// system takes literally); elsewhere the path is unchanged.
std::string WithNativeSeparators(std::string path);

// `path` made absolute against the current folder, for showing what a
// relative path given on a command line names. On Windows "." and ".." are
// resolved on the text, as the system does; on POSIX only "." parts are
// dropped (".." after a symbolic link is not the folder before it).
std::string AbsoluteUserPath(const std::string& path);

}  // namespace drevlin
