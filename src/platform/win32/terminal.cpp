/*
 * GetConsoleMode succeeds only on a console handle, so standard error redirected to a file or pipe
 * gives false.
 */
#include "platform/terminal.h"

#include <windows.h>

namespace drevlin {

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace drevlin
