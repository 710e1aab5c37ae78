/*
 * Turns user paths into absolute ones with backslashes, and the process's wide command line into
 * UTF-8 arguments.
 */
#include "platform/win32/command_line.h"

#include <windows.h>

#include "platform/command_line.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"

namespace drevlin {

std::string WithNativeSeparators(std::string path) {
  // Windows takes `\\?\` paths literally, so a slash in one is no separator and stays; `C:/a/b`
  // becomes `C:\a\b`.
  if (path.rfind("\\\\?\\", 0) == 0) return path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string AbsoluteUserPath(const std::string& path) {
  return win32::FromWide(win32::AbsolutePath(win32::ToWide(WithNativeSeparators(path))));
}

namespace win32 {

std::vector<std::string> CommandLineArguments() { return SplitCommandLine(FromWide(::GetCommandLineW())); }

}  // namespace win32

}  // namespace drevlin
