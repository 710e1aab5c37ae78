#pragma once

#include <string>
#include <string_view>

namespace drevlin::win32 {

// UTF-8 inside, UTF-16 at the system's boundary. File names on Windows may
// hold unpaired surrogates; they travel inside as their three-byte forms
// (as WTF-8 does), so every name converts back to exactly itself. Bytes that
// are not UTF-8 at all become U+FFFD: no such name can exist on Windows.
std::wstring ToWide(std::string_view utf8);
std::string FromWide(std::wstring_view wide);

}  // namespace drevlin::win32
