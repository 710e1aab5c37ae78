#pragma once

#include <windows.h>

namespace drevlin::winui {

// Ctrl+A in the list view `list` selects every row (the list view itself
// only beeps). The rows' check boxes are left as they are.
void SelectAllOnCtrlA(HWND list);

}  // namespace drevlin::winui
