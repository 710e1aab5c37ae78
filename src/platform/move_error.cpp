/*
 * Gives MoveError values their wording as std::error_code: make_error_code pairs the number with
 * the category object below, and message() turns that number back into a sentence.
 */
#include "platform/move_error.h"

#include <string>

namespace drevlin {

namespace {

class MoveErrorCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "drevlin-move"; }
  std::string message(int value) const override {
    // With no default case, a number outside the enum, such as 0 or 10 (the values run from 1 to
    // 9), falls out of the switch to the generic text.
    switch (static_cast<MoveError>(value)) {
      case MoveError::kSymbolicLink:
        return "it is a symbolic link: the file that was rated is what it points to, and that is not moved through a link";
      case MoveError::kFolderOnPathIsLink:
        return "a folder on its path is a symbolic link, which is not followed";
      case MoveError::kNotRegularFile:
        return "it is no longer a regular file";
      case MoveError::kNotTheRatedFile:
        return "it is no longer the file that was rated";
      case MoveError::kChangedWhileCopying:
        return "it changed while it was being copied";
      case MoveError::kCopyMismatch:
        return "the copy did not read back as the original";
      case MoveError::kStoredFileChanged:
        return "the stored file's size or SHA-256 differs from the record";
      case MoveError::kDataNotOnDisk:
        return "its data is not on this disk (a cloud placeholder), and reading it would download it";
      case MoveError::kCopyKept:
        return "it could not be removed after it was copied and is no longer the file that was rated, so the copy "
               "of the rated file is kept in the quarantine too";
    }
    return "unknown move error";
  }
};

}  // namespace

const std::error_category& MoveErrorCategory() {
  // One object for the whole program, built on first use: error categories compare by address, so
  // a second instance would make equal move errors compare unequal.
  static const MoveErrorCategoryImpl category;
  return category;
}

}  // namespace drevlin
