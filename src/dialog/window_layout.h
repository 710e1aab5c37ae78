#pragma once

#include <array>

#include "dialog/columns.h"

namespace drevlin {

// A control's place in pixels (or any one unit).
struct Place {
  int x, y, width, height;
  friend bool operator==(const Place&, const Place&) = default;
};

// Where control `id`, at `place` in a dialog of the template's size, goes
// when the dialog is `dx` wider and `dy` taller (both at least 0): the result
// list takes the extra room, the two path fields grow with the width, and
// every other control keeps its distance to the nearest edge.
Place GrownPlace(int id, Place place, int dx, int dy);

// The result list's column widths for a list whose rows are `available`
// wide, from the template's `widths` (scaled to the list's units). The
// columns fill the list: the company column takes what its texts need
// (`companyNeeded`), never more than its template width, and the path column
// the rest. When that leaves the path column less than half its template
// width, the company column gives up room first (down to `companyLeast`, what
// its heading needs; its texts are then cut with "…"), and only then does
// the path column stop at its least and the list scroll.
std::array<int, kColumnCount> FitColumns(const std::array<int, kColumnCount>& widths, int available,
                                         int companyNeeded, int companyLeast);

// The least the path column is given: half its template width.
inline int LeastPathWidth(const std::array<int, kColumnCount>& widths) { return widths[kColumnPath] / 2; }

}  // namespace drevlin
