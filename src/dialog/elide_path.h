#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "scan/finding.h"

// How the result list cuts a path too long for its column, in both windows.
namespace drevlin {

// Measures a text (UTF-8) in the units of the width it is to fit.
using TextWidth = std::function<int(std::string_view text)>;

// `text` (UTF-8) as it fits into `width`: whole when it fits. Else, when
// `keepFrom` marks a tail to keep whole and that tail fits with "…"
// before it, as much of the start as fits, "…", and the tail; otherwise
// its start and its end with "…" between, as much of each as fits (the end
// one character more), so a long path keeps its start and its file name. A
// character is never cut in two.
std::string ElidePath(std::string_view text, int width, const TextWidth& widthOf,
                      std::size_t keepFrom = std::string_view::npos);

// Where the path column's text of `finding` keeps its tail whole: at the
// archive's own name for a member ("…/setup.zip!bin/tool.exe"), so that
// the archive and the member stay readable however deep the archive lies;
// npos for a file of its own. `shown` is ColumnText's path text.
std::size_t KeptTailStart(const Finding& finding, std::string_view shown);

}  // namespace drevlin
