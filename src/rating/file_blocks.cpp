#include "rating/file_blocks.h"

#include <algorithm>

namespace drevlin {

void FileBlocks::Load(std::size_t block) {
  present_.set(block);  // once, whatever the read gives
  const std::uint64_t start = static_cast<std::uint64_t>(block) * WorkBuffer::kBlockSize;
  if (start >= size_) return;  // past the end: stays zero
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(WorkBuffer::kBlockSize, size_ - start));
  ++blocksRead_;
  // Bytes not read stay zero: the end of a file that shrank, or a failure,
  // which is kept.
  auto read = file_.ReadAt(start, buffer_.Block(block).first(length));
  if (!read && !readError_) readError_ = std::move(read).error();
}

}  // namespace drevlin
