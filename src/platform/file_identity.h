#pragma once

#include <cstdint>

namespace drevlin {

// Which file was opened, whatever path reached it: the device and file
// number the system gives it, and its size then. A later operation on the
// same path can check that it still meets the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  // The upper half of a 128-bit file number (ReFS, Dev Drive), else 0.
  std::uint64_t inodeHigh = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace drevlin
