#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/error.h"
#include "platform/system_handle.h"

namespace drevlin {

class Folder;

// A regular file inside an open folder that is only ever added to: a record
// kept as a journal. Each Append lands whole at the end (one write), so what
// was there before is never touched; Flush puts it on the disk. Closed when
// the object goes away.
class AppendFile {
 public:
  // Opens `name` (never through a link), making it with exactly `mode` when
  // `create` and it is missing.
  static Result<AppendFile> Open(const Folder& folder, std::string_view name, std::uint32_t mode, bool create);

  Status Append(std::span<const std::uint8_t> bytes);
  Status Flush();

 private:
  explicit AppendFile(SystemHandle file) : file_(std::move(file)) {}
  SystemHandle file_;
};

}  // namespace drevlin
