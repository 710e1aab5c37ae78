#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/language.h"

namespace drevlin::cli {

// The progress line for `files` rated so far, the latest at `path` (already
// escaped for the terminal), fitted to a terminal `columns` wide: it never
// reaches the last column, so it never wraps and a carriage return always
// takes the cursor back to its start. The path keeps its end, which names the
// file ("..." stands for what is left out); characters are counted by the
// columns they take (two for the East Asian wide ones) and never cut. With
// `columns` 0 (unknown) the line is fitted to 80.
std::string ProgressLine(std::int32_t files, std::string_view path, std::size_t columns, Language language);

}  // namespace drevlin::cli
