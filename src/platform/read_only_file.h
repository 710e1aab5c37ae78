#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "platform/file_identity.h"
#include "platform/system_handle.h"

namespace drevlin {

class Folder;

// The sizes of file a caller reads. A regular file outside them is typed
// and sized, never opened for reading.
struct SizeWindow {
  std::uint64_t smallest = 0;
  std::uint64_t largest = UINT64_MAX;
};

// Why a file was not opened.
struct OpenRefusal {
  // The entry is no regular file (a folder, FIFO, device or socket): it was
  // looked at, never opened.
  bool notAFile = false;
  // A regular file whose size (`size`) lies outside the window asked for.
  bool outsideWindow = false;
  std::uint64_t size = 0;
  // Otherwise the system's reason (no rights, gone, too many open files).
  std::error_code error;
};

// A regular file opened for reading. Closed when the object goes away.
class ReadOnlyFile {
 public:
  // Opens `path` for reading. Only regular files open (symlinks to them are
  // followed): the entry is typed before it is opened for reading, through
  // a handle that opens nothing, so a FIFO, device or socket is never opened,
  // even when it takes the place of a file at the last moment. `why` (if
  // given) receives the reason when nothing is opened. A file whose size
  // lies outside `window` is not opened either.
  static std::optional<ReadOnlyFile> Open(const std::string& path, OpenRefusal* why = nullptr,
                                          SizeWindow window = {});
  // The same for the entry `name` of `folder`, opened relative to it.
  static std::optional<ReadOnlyFile> OpenIn(const Folder& folder, const std::string& name,
                                            OpenRefusal* why = nullptr, SizeWindow window = {});


  // The whole size in bytes, never just its low 32 bits.
  std::uint64_t Size() const { return identity_.size; }
  // The file that was opened, and its size at the time.
  const FileIdentity& Identity() const { return identity_; }

  // Reads up to out.size() bytes from `offset`; returns how many were read
  // (fewer at the end of the file or on an error). Bytes not read keep
  // whatever `out` held. A read that fails (rather than meeting the end of
  // the file) sets `error` (a locked region on Windows, an I/O error).
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::error_code& error);
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::error_code ignored;
    return ReadAt(offset, out, ignored);
  }

 private:
  ReadOnlyFile(SystemHandle file, const FileIdentity& identity) : file_(std::move(file)), identity_(identity) {}
  SystemHandle file_;
  FileIdentity identity_;
};

}  // namespace drevlin
