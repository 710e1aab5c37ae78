#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// DecodeUtf8 that also takes the three-byte forms of U+D800-U+DFFF: how an
// unpaired UTF-16 surrogate of a Windows name travels in our UTF-8 text.
std::size_t DecodeUtf8KeepingSurrogates(std::string_view text, std::uint32_t& value);

// Appends the UTF-8 form of `codePoint` (at most U+10FFFF; a surrogate gets
// its three-byte form).
void AppendUtf8(std::string& out, std::uint32_t codePoint);

bool IsValidUtf8(std::string_view text);

}  // namespace drevlin
