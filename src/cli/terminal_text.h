#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace drevlin::cli {

// `text` made safe to print on a terminal: control characters (C0, DEL and
// the C1 range), bytes that are not valid UTF-8 and the backslash itself are
// written as C escapes ("\r", "\t", "\033", "\377", "\\"), the way `ls -b`
// shows names, so a file or company name can neither move the cursor, erase
// lines nor pass for another name. Everything else stays as it is.
std::string EscapeForTerminal(std::string_view text);

// Columns `text` takes on a terminal, close enough for alignment: one per
// character, two for the East Asian wide ranges.
std::size_t DisplayWidth(std::string_view text);

// `text` cut to at most `width` columns, ending in "…" when it was cut.
std::string FitToWidth(std::string_view text, std::size_t width);

}  // namespace drevlin::cli
