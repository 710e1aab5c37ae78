#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/file_identity.h"

namespace drevlin {

// A regular file opened for reading. Closed when the object goes away.
class ReadOnlyFile {
 public:
  // Opens `path` for reading. Only regular files open (symlinks to them are
  // followed); a FIFO, device or socket yields nullopt without blocking.
  static std::optional<ReadOnlyFile> Open(const std::string& path);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // The whole size in bytes, never just its low 32 bits.
  std::uint64_t Size() const { return identity_.size; }
  // The file that was opened, and its size at the time.
  const FileIdentity& Identity() const { return identity_; }

  // Reads up to out.size() bytes from the start; returns how many were read.
  // Bytes not read keep whatever `out` held.
  std::size_t ReadFromStart(std::span<std::uint8_t> out);

 private:
  ReadOnlyFile(int fd, const FileIdentity& identity) : fd_(fd), identity_(identity) {}
  int fd_ = -1;
  FileIdentity identity_;
};

}  // namespace drevlin
