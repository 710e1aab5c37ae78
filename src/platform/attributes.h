#pragma once

#include <cstdint>
#include <string>

namespace drevlin {

class Folder;

// The attribute word the rating and the walk test, with the Windows bit values.
inline constexpr std::uint32_t kAttrReadOnly = 0x1;
inline constexpr std::uint32_t kAttrHidden = 0x2;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrQueryFailed = 0xFFFFFFFFu;

// The attributes of the entry itself (a symlink's own, not its target's):
// hidden when the file name begins with '.', read-only when no write bit is
// set at all. A failed query yields every bit set.
std::uint32_t QueryAttributes(const std::string& path);
// The same for the entry `name` of `folder`, looked up relative to it.
std::uint32_t QueryAttributesIn(const Folder& folder, const std::string& name);

}  // namespace drevlin
