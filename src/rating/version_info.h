#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rating/image_layout.h"
#include "rating/image_reader.h"

// The file's version information, read from its own resources in the work
// buffer (there is no operating-system service for it here). Pure over the
// buffer: nothing is copied and nothing is allocated but the company text.
namespace drevlin {

// The version block, found through data directory 2 and the section table
// of `layout`, the one the rating uses: type 16, name ID 1,
// first language, which must be a data entry. Every directory, entry and the
// block itself must lie wholly inside the file's first `fileSize` bytes;
// otherwise, or when the block is empty, there is none.
std::optional<std::span<const std::uint8_t>> FindVersionBlock(const ImageReader& image, const ImageLayout& layout,
                                                              std::uint64_t fileSize);

// One node found by a query: its value and the rest of the node after it.
struct VersionValue {
  std::span<const std::uint8_t> value;      // wValueLength bytes, or UTF-16 units when wType is not 0
  std::span<const std::uint8_t> toNodeEnd;  // from the value's start to the node's end
};

// Walks the block's tree along `keys` (compared without regard to ASCII
// case; the root's own key is not checked). A malformed node met on the way
// ends the query with nothing.
std::optional<VersionValue> QueryVersionValue(std::span<const std::uint8_t> block,
                                              std::span<const std::string_view> keys);

// "\VarFileInfo\Translation" (first pair), then
// "\StringFileInfo\<language><code page>\CompanyName" in lower-case hex; the
// text up to its first NUL or the node's end, as UTF-8. Nothing when either
// query yields nothing.
std::optional<std::string> QueryCompanyName(std::span<const std::uint8_t> block);

// UTF-16LE to UTF-8, stopping at the first NUL unit; an unpaired surrogate
// becomes U+FFFD and an odd last byte is ignored.
std::string Utf16leToUtf8(std::span<const std::uint8_t> bytes);

}  // namespace drevlin
