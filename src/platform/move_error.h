#pragma once

#include <system_error>

namespace drevlin {

// Why a checked move (or a read) refused, beyond what the system's own error numbers say.
enum class MoveError {
  kSymbolicLink = 1,  // the entry is a symbolic link; what it points to is not moved through it
  kFolderOnPathIsLink,  // a folder on the path is a symbolic link, which is not followed
  kNotRegularFile,      // the entry is a folder, device, FIFO or socket
  kNotTheRatedFile,     // the entry is another file than the one rated (swapped, or changed size)
  kChangedWhileCopying, // the file changed while it was being copied
  kCopyMismatch,        // the copy does not read back as the original
  kStoredFileChanged,   // the stored file's size or SHA-256 is not the one recorded
  kDataNotOnDisk,       // a cloud placeholder: its data is elsewhere, and reading it would fetch it
  kCopyKept,            // copied, but the source could neither be removed nor confirmed unchanged: both stay
};

const std::error_category& MoveErrorCategory();

inline std::error_code make_error_code(MoveError e) { return {static_cast<int>(e), MoveErrorCategory()}; }

}  // namespace drevlin

template <>
struct std::is_error_code_enum<drevlin::MoveError> : std::true_type {};
