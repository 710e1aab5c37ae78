#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/append_file.h"
#include "platform/error.h"
#include "platform/folder.h"

namespace drevlin {

// A log kept to a size: lines are added to the file `name` in a folder;
// once the next line would take it past `cap` bytes it becomes "name.1"
// (the one before becomes "name.2", and so on, `keep` old ones kept; the
// oldest goes) and a new file begins. Each old one is copied whole into
// its new name with the folder's replacing write before the log it came
// from goes, so a crash at any point loses no line, at most repeats some.
class RotatingLog {
 public:
  static Result<RotatingLog> Open(Folder folder, std::string name, std::uint64_t cap, int keep);

  RotatingLog(RotatingLog&&) noexcept = default;
  RotatingLog& operator=(RotatingLog&&) noexcept = default;

  // Adds `line` (with its line end) whole, rotating first when it would
  // pass the cap.
  Status Append(std::string_view line);
  std::uint64_t Size() const { return size_; }

 private:
  RotatingLog(Folder folder, std::string name, std::uint64_t cap, int keep)
      : folder_(std::move(folder)), name_(std::move(name)), cap_(cap), keep_(keep) {}
  Status Reopen();
  Status Rotate();
  std::string Old(int generation) const { return name_ + "." + std::to_string(generation); }

  Folder folder_;
  std::string name_;
  std::uint64_t cap_ = 0;
  int keep_ = 1;
  std::optional<AppendFile> file_;
  std::uint64_t size_ = 0;
};

}  // namespace drevlin
