#include "platform/terminal.h"

#include <unistd.h>

namespace drevlin {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace drevlin
