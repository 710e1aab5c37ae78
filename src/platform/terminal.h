#pragma once

namespace drevlin {

// Whether the standard error stream is a terminal (progress goes there only then).
bool StandardErrorIsTerminal();

// How many columns the terminal on standard error has now (it may be
// resized at any time); 0 when that cannot be told.
int StandardErrorColumns();

}  // namespace drevlin
