#pragma once

#include <cstddef>

namespace drevlin {

// How many more files and folders this process may hold open at once, as
// far as the system's limit on descriptors tells now (the soft limit less
// what is open). Where the system sets no such limit worth counting, a
// large number. Other threads may open more meanwhile: a guide for sizing,
// not a promise.
std::size_t FreeDescriptors();

}  // namespace drevlin
