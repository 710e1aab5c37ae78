/*
 * Turns an error_code into an Error by checking its category first and its value second, because
 * the same number means different things in different categories. Codes from the move category are
 * mapped by the switch to an ErrorKind.
 */
#include "scan/platform_error.h"

#include "platform/move_error.h"

namespace drevlin {

Error PlatformError(const std::error_code& code, Operation operation, std::string path) {
  if (code.category() != MoveErrorCategory()) return Error::System(code, operation, std::move(path));
  // kSystem doubles as the mark for no match: a move code without a case here keeps its error_code
  // through Error::System below.
  ErrorKind kind = ErrorKind::kSystem;
  switch (static_cast<MoveError>(code.value())) {
    case MoveError::kSymbolicLink: kind = ErrorKind::kSymbolicLink; break;
    case MoveError::kFolderOnPathIsLink: kind = ErrorKind::kFolderOnPathIsLink; break;
    case MoveError::kNotRegularFile: kind = ErrorKind::kNotRegularFile; break;
    case MoveError::kNotTheRatedFile: kind = ErrorKind::kNotTheRatedFile; break;
    case MoveError::kChangedWhileCopying: kind = ErrorKind::kChangedWhileCopying; break;
    case MoveError::kCopyMismatch: kind = ErrorKind::kCopyMismatch; break;
    case MoveError::kStoredFileChanged: kind = ErrorKind::kStoredFileChanged; break;
    case MoveError::kDataNotOnDisk: kind = ErrorKind::kDataNotOnDisk; break;
    case MoveError::kCopyKept: kind = ErrorKind::kCopyKept; break;
  }
  if (kind == ErrorKind::kSystem) return Error::System(code, operation, std::move(path));
  return Error::Of(kind, operation, std::move(path));
}

}  // namespace drevlin
