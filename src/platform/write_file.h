#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace drevlin {

// Writes `bytes` as the file `name` in `folder`, replacing any entry of that
// name whole: the bytes go to a temporary file in the same folder, which is
// flushed and renamed over the name. So a symlink or hard link of that name
// is replaced, never followed, and readers see the old file or the new one,
// never a mix. On failure nothing is left behind and the old entry stays.
Status WriteFileReplacing(const std::string& folder, std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace drevlin
