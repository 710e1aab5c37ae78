#include "platform/descriptor_limit.h"

namespace drevlin {

// Windows sets no per-process limit on handles that a walk could reach
// (they are held as handles, not C runtime descriptors): a generous budget.
std::size_t FreeDescriptors() { return 1 << 12; }

}  // namespace drevlin
