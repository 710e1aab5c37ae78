#pragma once

namespace drevlin {

// Whether the standard error stream is a terminal (progress goes there only then).
bool StandardErrorIsTerminal();

}  // namespace drevlin
