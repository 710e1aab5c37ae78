#pragma once

#include <cstdint>
#include <utility>

namespace drevlin {

// An open file or folder as the system itself hands it out (a descriptor on
// POSIX, a HANDLE on Windows), kept as its number and closed when this
// goes. Only each system's own files look inside.
class SystemHandle {
 public:
  static constexpr std::intptr_t kNone = -1;  // what both systems call no handle

  SystemHandle() = default;
  explicit SystemHandle(std::intptr_t value) : value_(value) {}
  SystemHandle(SystemHandle&& other) noexcept : value_(std::exchange(other.value_, kNone)) {}
  SystemHandle& operator=(SystemHandle&& other) noexcept {
    if (this != &other) {
      Close();
      value_ = std::exchange(other.value_, kNone);
    }
    return *this;
  }
  SystemHandle(const SystemHandle&) = delete;
  SystemHandle& operator=(const SystemHandle&) = delete;
  ~SystemHandle() { Close(); }

  bool Valid() const { return value_ != kNone; }
  std::intptr_t Get() const { return value_; }
  std::intptr_t Release() { return std::exchange(value_, kNone); }
  // Closes it now (each system's close); a close that fails is said so.
  bool Close();

 private:
  std::intptr_t value_ = kNone;
};

}  // namespace drevlin
