#pragma once

namespace drevlin {

// Asks the allocator to map every block of 1 MiB or more on its own and
// give it back to the system when it is freed. A decompressor's dictionary
// (a 7z's LZMA: 8 MiB and more) and a nested archive held whole are such
// blocks; left in a thread's heap after their archive, each worker would
// keep the largest it ever met. Process-wide and idempotent; Windows' heap
// does so already.
void ReturnLargeBlocksWhenFreed();

}  // namespace drevlin
