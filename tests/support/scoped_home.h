#pragma once

#ifndef _WIN32  // Windows takes the profile folder from the system, not from HOME
#include <cstdlib>
#include <optional>
#include <string>

namespace drevlin::testing {

// Points HOME at `home` for the object's lifetime (Set points it elsewhere
// meanwhile), then puts back what was there, or its absence.
class ScopedHome {
 public:
  explicit ScopedHome(const std::string& home) {
    if (const char* saved = std::getenv("HOME")) saved_ = saved;
    Set(home);
  }
  ScopedHome(const ScopedHome&) = delete;
  ScopedHome& operator=(const ScopedHome&) = delete;
  ~ScopedHome() {
    if (saved_) {
      ::setenv("HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

  void Set(const std::string& home) const { ::setenv("HOME", home.c_str(), 1); }

 private:
  std::optional<std::string> saved_;
};

}  // namespace drevlin::testing
#endif
