/*
 * Gives a Windows handle one owner that can be moved but not copied, so that it is closed once. A
 * moved-from or released object holds INVALID_HANDLE_VALUE, which closing skips.
 */
#pragma once

#include <windows.h>

#include <utility>

namespace drevlin::win32 {

// Owns a kernel handle (a file or a folder) and closes it when it goes.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // Without this test a self-move would close the handle it is meant to keep.
    if (this != &other) {
      Close();
      h_ = std::exchange(other.h_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Close(); }

  // Windows calls differ in how they report failure: CreateFileW gives INVALID_HANDLE_VALUE,
  // CreateEventW null.
  bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE Get() const { return h_; }
  // From here on the caller must close the handle.
  HANDLE Release() { return std::exchange(h_, INVALID_HANDLE_VALUE); }

 private:
  void Close() {
    if (Valid()) ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace drevlin::win32
