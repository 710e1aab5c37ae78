#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/error.h"
#include "rating/work_buffer.h"

namespace drevlin {

// Where the bytes of a file rated on demand come from.
class BlockReader {
 public:
  virtual ~BlockReader() = default;
  // Reads up to out.size() bytes at `offset`; returns how many were read
  // (fewer at the end of the file), or why the read failed.
  virtual Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

// Fills a work buffer with one file's bytes block by block, as a rating asks
// for them, so the buffer holds what a whole read would have put there
// (the file's first `size` bytes, zero after them) wherever it is looked at.
// Each block is read at most once; blocks wholly past `size` are never read.
// A file that shrank since `size` was taken leaves zeros where nothing could
// be read; one that grew is read no further than `size`. A read that fails
// is kept (ReadError()): the bytes it left as zeros are no file's bytes, so
// a rating made on them is void.
// `buffer` must be all zero on entry; it and `file` must outlive this.
class FileBlocks {
 public:
  FileBlocks(WorkBuffer& buffer, BlockReader& file, std::uint64_t size) : buffer_(buffer), file_(file), size_(size) {}
  FileBlocks(const FileBlocks&) = delete;
  FileBlocks& operator=(const FileBlocks&) = delete;

  // Makes the bytes [offset, offset + length) of the buffer present;
  // `length` > 0 and the range lies inside the buffer.
  void Need(std::uint64_t offset, std::uint64_t length) {
    const std::size_t last = static_cast<std::size_t>((offset + length - 1) / WorkBuffer::kBlockSize);
    for (std::size_t block = static_cast<std::size_t>(offset / WorkBuffer::kBlockSize); block <= last; ++block) {
      if (!present_.test(block)) Load(block);
    }
  }

  // How many blocks were asked of the file so far.
  std::size_t BlocksRead() const { return blocksRead_; }
  // Why the first read that failed did, if one did.
  const std::optional<Error>& ReadError() const { return readError_; }

 private:
  void Load(std::size_t block);

  WorkBuffer& buffer_;
  BlockReader& file_;
  std::uint64_t size_;
  std::bitset<WorkBuffer::kBlocks> present_;
  std::size_t blocksRead_ = 0;
  std::optional<Error> readError_;
};

}  // namespace drevlin
