#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/path_separator.h"

namespace drevlin::cli {

// How what cannot be printed as itself is written.
enum class EscapeStyle {
  // C escapes ("\r", "\t", "\033", "\377", and "\\" for the backslash
  // itself), the way `ls -b` shows names.
  kBackslash,
  // Where '\' separates folders it must print as itself, so escapes are put
  // in angle brackets, which no Windows name can hold: "<U+000D>" for a
  // control character, "<U+D800>" for an unpaired surrogate of a Windows
  // name, "<0xFF>" for a byte that is no UTF-8, and "<U+003C>" for '<'
  // itself, so every '<' shown starts an escape.
  kBracketed,
};

// The style of this system's paths.
inline constexpr EscapeStyle kNativeEscapes = kPathSeparator == '\\' ? EscapeStyle::kBracketed : EscapeStyle::kBackslash;

// `text` made safe to print on a terminal: control characters (C0, DEL and
// the C1 range) and text that is not valid UTF-8 are escaped, so a file or
// company name can neither move the cursor, erase lines nor pass for another
// name. Everything else stays as it is.
std::string EscapeForTerminal(std::string_view text, EscapeStyle style = kNativeEscapes);

// Columns `text` takes on a terminal, close enough for alignment: one per
// character, two for the East Asian wide ranges.
std::size_t DisplayWidth(std::string_view text);

// `text` cut to at most `width` columns, ending in "…" when it was cut.
std::string FitToWidth(std::string_view text, std::size_t width);

}  // namespace drevlin::cli
