#include "platform/large_blocks.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace drevlin {

void ReturnLargeBlocksWhenFreed() {
#if defined(__GLIBC__)
  // A fixed threshold also stops glibc from raising it after the first
  // such block is freed, which is what lets later ones stay in the heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

}  // namespace drevlin
