#include "platform/large_blocks.h"

namespace drevlin {

// The process heap serves blocks past its virtual-memory threshold (about
// 1 MiB in a 64-bit process) from the system directly and frees them back.
void ReturnLargeBlocksWhenFreed() {}

}  // namespace drevlin
