// The Windows entry point: the arguments are taken in UTF-16 from the system
// (the narrow ones are in the ANSI code page, which cannot hold every name)
// and passed on as UTF-8; the console shows UTF-8 while the program runs and
// gets its own code page back when it ends.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "cli/run_scan_command.h"
#include "platform/win32/command_line.h"

namespace {

// The code page the console had; 0 when there is no console. Read by the
// console's control handler, which runs on a thread of its own.
std::atomic<UINT> g_consoleCodePage{0};

void RestoreCodePage() {
  if (const UINT codePage = g_consoleCodePage.load()) ::SetConsoleOutputCP(codePage);
}

// A Ctrl-C or Ctrl-Break the program does not take, or the console window
// closing, ends the process without returning from main: the code page is
// put back first, and the event goes on to the default handler. Registered
// before the C runtime installs its own (when the scan first sets a SIGINT
// handler), this runs only for the events the runtime passes on.
BOOL WINAPI RestoreOnConsoleEvent(DWORD) {
  RestoreCodePage();
  return FALSE;
}

// Switches the console to UTF-8 for as long as it lives.
class Utf8Console {
 public:
  Utf8Console() {
    g_consoleCodePage.store(::GetConsoleOutputCP());
    ::SetConsoleCtrlHandler(RestoreOnConsoleEvent, TRUE);
    ::SetConsoleOutputCP(CP_UTF8);
  }
  ~Utf8Console() {
    RestoreCodePage();
    ::SetConsoleCtrlHandler(RestoreOnConsoleEvent, FALSE);
  }
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;
};

}  // namespace

int main() {
  const Utf8Console console;
  const std::vector<std::string> args = drevlin::win32::CommandLineArguments();
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return drevlin::cli::RunScanCommand(static_cast<int>(args.size()), argv.data());
}
