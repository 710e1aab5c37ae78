#pragma once

#include <string>
#include <string_view>

namespace drevlin {

// Encodes UTF-8 text as code page 936 (GBK) bytes, the log file's encoding.
// A character GBK cannot hold is written in its GB18030 four-byte form, so
// nothing is dropped. Bytes that are not valid UTF-8 (a path's raw bytes)
// pass through unchanged.
std::string EncodeGbk(std::string_view utf8);

}  // namespace drevlin
