#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/error.h"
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

// A regular file opened for reading. Closed when the object goes away.
class ReadOnlyFile {
 public:
  // Opens `path` for reading. Only regular files open (symlinks to them are
  // followed): the entry is typed before it is opened for reading, through
  // a handle that opens nothing, so a FIFO, device or socket is never opened,
  // even when it takes the place of a file at the last moment; that refusal
  // is ErrorKind::kNotRegularFile. A file whose size lies outside `window`
  // is not opened either: ErrorKind::kTooSmallToRead or kTooLargeToRead.
  // Otherwise the system's reason (no rights, gone, too many open files).
  static Result<ReadOnlyFile> Open(const std::string& path, SizeWindow window = {});
  // The same for the entry `name` of `folder`, opened relative to it.
  static Result<ReadOnlyFile> OpenIn(const Folder& folder, const std::string& name, SizeWindow window = {});


  // The whole size in bytes, never just its low 32 bits.
  std::uint64_t Size() const { return identity_.size; }
  // The file that was opened, and its size at the time.
  const FileIdentity& Identity() const { return identity_; }

  // Reads up to out.size() bytes from `offset`; returns how many were read
  // (fewer at the end of the file). Bytes not read keep whatever `out` held.
  // A read that fails (rather than meeting the end of the file) is the
  // error (a locked region on Windows, an I/O error); what it read before
  // failing is in `out` all the same.
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out);

  // What each system's open hands over.
  struct Opened {
    SystemHandle file;
    FileIdentity identity;
  };

 private:
  explicit ReadOnlyFile(Opened opened) : file_(std::move(opened.file)), identity_(opened.identity) {}
  SystemHandle file_;
  FileIdentity identity_;
};

}  // namespace drevlin
