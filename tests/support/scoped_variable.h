#pragma once

#ifndef _WIN32  // the Windows tests take their folders from the system
#include <cstdlib>
#include <optional>
#include <string>

namespace drevlin::testing {

// Sets the environment variable `name` to `value` (or unsets it, given
// nullopt) for the object's lifetime, then puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* saved = std::getenv(name_.c_str())) saved_ = saved;
    Set(value);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { Set(saved_); }

  void Set(const std::optional<std::string>& value) const {
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace drevlin::testing
#endif
