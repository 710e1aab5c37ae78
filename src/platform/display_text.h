#pragma once

#include <string>
#include <string_view>

namespace drevlin {

// `text` as a terminal or a window may show it, on one line and as itself:
// what could steer a terminal or make a name pass for another is written as
// an escape, in one style everywhere:
//   C0 controls and DEL          \x1B  (two hex digits)
//   C1 controls, U+0080-U+009F   \u009B
//   bidi controls (U+061C, U+200E-U+200F, U+202A-U+202E, U+2066-U+2069)
//                                \u202E
//   a byte that is no UTF-8      \xFF
//   an unpaired surrogate of a Windows name   \uD800
// Everything else stays as it is. A backslash that could be read as the
// start of an escape is doubled, so every text shows as only itself: on
// POSIX every one (the shown text is then read back exactly by bash's
// $'...'); on Windows, where '\' separates folders, only one before
// another backslash, before an escaped character, or before "x" and two
// hex digits or "u" and four.
std::string DisplayText(std::string_view text);

}  // namespace drevlin
