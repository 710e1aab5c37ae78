#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/error.h"
#include "rating/verdict.h"

namespace drevlin {

class BlockReader;
class WorkBuffer;

// The rating of a file already opened, `size` bytes long when it was,
// read from `source` block by block as the rules ask. A read that fails
// voids the rating: kCannotOpen, with the reason in `readError` (if given).
// `attributes` gives the entry's attribute word; it is asked only of images.
Verdict RateBlocks(BlockReader& source, std::uint64_t size, std::string_view path, WorkBuffer& buffer,
                   const std::function<std::uint32_t()>& attributes, Error* readError = nullptr);

}  // namespace drevlin
