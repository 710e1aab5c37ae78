/*
 * Blocks the calling thread for a positive time; zero or less returns at once.
 */
#include "platform/pause.h"

#include <chrono>
#include <thread>

namespace drevlin {

void Pause(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace drevlin
