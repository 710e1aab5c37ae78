#include "platform/descriptor_limit.h"

namespace drevlin {

// Windows sets no per-process limit on handles that a walk could reach;
// the C runtime's table of descriptors holds thousands.
std::size_t FreeDescriptors() { return 1 << 12; }

}  // namespace drevlin
