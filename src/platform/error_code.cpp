#include "platform/error_code.h"

#include <string>

namespace drevlin {

namespace {

// Our kinds carry no words here: each front end words them in its own
// language from the kind. A code of this category printed as it is (in a
// test, a debugger) still names which kind it is.
class ErrorKindCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "drevlin"; }
  std::string message(int value) const override { return "drevlin error " + std::to_string(value); }
};

}  // namespace

const std::error_category& ErrorKindCategory() {
  static const ErrorKindCategoryImpl category;
  return category;
}

}  // namespace drevlin
