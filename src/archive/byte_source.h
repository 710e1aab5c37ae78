#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/error.h"

namespace drevlin {

class ReadOnlyFile;

// Where an archive's bytes come from: a file on disk or a block in memory
// (a nested archive), read at any offset, so readers can seek.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads up to out.size() bytes at `offset`; returns how many were read
  // (fewer at the end), or why the read failed.
  virtual Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
  // The whole source when it already lies in memory (read without a copy);
  // empty otherwise.
  virtual std::span<const std::uint8_t> Memory() const { return {}; }
};

// A block of memory; it must outlive the source.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;
  std::span<const std::uint8_t> Memory() const override { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
};

// An open file, as large as it was when it was opened: a file that grows
// meanwhile is read no further, one that shrinks reads short.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(ReadOnlyFile& file);
  std::uint64_t Size() const override { return size_; }
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  ReadOnlyFile& file_;
  std::uint64_t size_;
};

}  // namespace drevlin
