// The Windows entry point: the arguments are taken in UTF-16 from the system
// (the narrow ones are in the ANSI code page, which cannot hold every name)
// and passed on as UTF-8; the console shows UTF-8.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/run_scan_command.h"
#include "platform/win32/wide_text.h"

int main() {
  ::SetConsoleOutputCP(CP_UTF8);
  int argc = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (wide == nullptr) return drevlin::cli::kExitError;
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(drevlin::win32::FromWide(wide[i]));
  ::LocalFree(wide);
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return drevlin::cli::RunScanCommand(argc, argv.data());
}
