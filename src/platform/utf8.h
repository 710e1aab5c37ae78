#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace drevlin {

// Paths are the file system's bytes and need not be UTF-8; these tell where
// they are.

// The length of the valid UTF-8 sequence at the start of `text` (which must
// not be empty), or 0 when it is not one (overlong forms, surrogates and
// values past U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view text);

// The same, also giving the code point it encodes in `value`.
std::size_t DecodeUtf8(std::string_view text, std::uint32_t& value);

bool IsValidUtf8(std::string_view text);

}  // namespace drevlin
