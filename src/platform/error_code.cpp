#include "platform/error_code.h"

#include <string>

namespace drevlin {

namespace {

class ErrorKindCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "drevlin"; }
  std::string message(int value) const override {
    switch (static_cast<ErrorKind>(value)) {
      case ErrorKind::kSystem:
        return "no error";
      case ErrorKind::kSymbolicLink:
        return "it is a symbolic link: the file that was rated is what it points to, and that is not moved through a link";
      case ErrorKind::kFolderOnPathIsLink:
        return "a folder on its path is a symbolic link, which is not followed";
      case ErrorKind::kNotRegularFile:
        return "it is no longer a regular file";
      case ErrorKind::kNotTheRatedFile:
        return "it is no longer the file that was rated";
      case ErrorKind::kChangedWhileCopying:
        return "it changed while it was being copied";
      case ErrorKind::kCopyMismatch:
        return "the copy did not read back as the original";
      case ErrorKind::kStoredFileChanged:
        return "the stored file's size or SHA-256 differs from the record";
      case ErrorKind::kDataNotOnDisk:
        return "its data is not on this disk (a cloud placeholder), and reading it would download it";
      case ErrorKind::kCopyKept:
        return "it could not be removed after it was copied and is no longer the file that was rated, so the copy "
               "of the rated file is kept in the quarantine too";
      case ErrorKind::kReplacedDuringScan:
        return "moved or replaced during the scan";
      case ErrorKind::kQuarantineFolder:
        return "skipped: a quarantine folder";
      case ErrorKind::kOriginalFolderChanged:
        return "the folder the file was quarantined from is gone or is no longer that folder";
      case ErrorKind::kWatchLimitReached:
        return "the limit on watched folders is reached (/proc/sys/fs/inotify/max_user_watches)";
      default:
        break;
    }
    return "unknown error";
  }
};

}  // namespace

const std::error_category& ErrorKindCategory() {
  static const ErrorKindCategoryImpl category;
  return category;
}

}  // namespace drevlin
