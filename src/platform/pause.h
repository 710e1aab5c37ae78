#pragma once

namespace drevlin {

// Sleeps the calling thread.
void Pause(int milliseconds);

}  // namespace drevlin
