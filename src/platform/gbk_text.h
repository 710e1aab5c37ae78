#pragma once

#include <string>
#include <string_view>

namespace drevlin {

// Encodes UTF-8 text as GBK bytes, the log file's encoding. A character GBK
// cannot hold is written in its GB18030 form (four bytes; the euro sign as
// A2E3), so nothing is dropped and every log is valid GB18030. Bytes that are not valid UTF-8 (a path's raw bytes)
// pass through unchanged.
std::string EncodeGbk(std::string_view utf8);

}  // namespace drevlin
