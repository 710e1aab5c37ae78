/*
 * Serves reads at any offset from a memory block or an open file, cutting each one to the size
 * known at construction; an offset at or past that size gives zero bytes, not an error.
 */
#include "archive/byte_source.h"

#include <algorithm>
#include <cstring>

#include "platform/read_only_file.h"

namespace drevlin {

Result<std::size_t> MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset >= bytes_.size()) return std::size_t{0};
  const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
  if (n > 0) std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

FileSource::FileSource(ReadOnlyFile& file) : file_(file), size_(file.Size()) {}

Result<std::size_t> FileSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset >= size_) return std::size_t{0};
  // Subtracting cannot wrap after the check above, whereas adding offset and length could.
  if (out.size() > size_ - offset) out = out.first(static_cast<std::size_t>(size_ - offset));
  return file_.ReadAt(offset, out);
}

}  // namespace drevlin
