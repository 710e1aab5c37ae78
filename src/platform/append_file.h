#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

namespace drevlin {

class FolderHandle;

// A regular file inside an open folder that is only ever added to: a record
// kept as a journal. Each Append lands whole at the end (one write), so what
// was there before is never touched; Flush puts it on the disk. Closed when
// the object goes away.
class AppendFile {
 public:
  // Opens `name` (never through a link), making it with exactly `mode` when
  // `create` and it is missing.
  static std::optional<AppendFile> Open(const FolderHandle& folder, std::string_view name, std::uint32_t mode,
                                        bool create, std::error_code& error);

  AppendFile(AppendFile&& other) noexcept;
  AppendFile& operator=(AppendFile&& other) noexcept;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  ~AppendFile();

  std::error_code Append(std::span<const std::uint8_t> bytes);
  std::error_code Flush();

 private:
  explicit AppendFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace drevlin
