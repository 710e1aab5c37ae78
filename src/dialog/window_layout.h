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
// wide, from the template's `widths` (scaled to the list's units): the
// company column no wider than `companyNeeded` (what its heading and texts
// take), and the path column taking all the room the others leave (never
// less than its template width), so the columns fill the list.
std::array<int, kColumnCount> FitColumns(const std::array<int, kColumnCount>& widths, int available,
                                         int companyNeeded);

}  // namespace drevlin
