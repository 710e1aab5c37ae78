/*
 * Subclasses a list view so that Ctrl+A, pressed without Shift or Alt, selects every row; the
 * subclass removes itself when the window is destroyed.
 */
#include "winui/select_all.h"

#include <commctrl.h>

namespace drevlin::winui {

namespace {

LRESULT CALLBACK SelectAllProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR) {
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000) && !(::GetKeyState(VK_SHIFT) & 0x8000) &&
          !(::GetKeyState(VK_MENU) & 0x8000) && !(::GetWindowLongW(list, GWL_STYLE) & LVS_SINGLESEL)) {
        // Index -1 means every row. The mask holds LVIS_SELECTED alone, so the focus and the check
        // box images keep their state.
        ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
        return 0;
      }
      break;
    case WM_CHAR:
      // The Ctrl+A character would start the list's type-to-find and beep.
      if (wParam == 0x01) return 0;
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(list, SelectAllProc, id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void SelectAllOnCtrlA(HWND list) { ::SetWindowSubclass(list, SelectAllProc, 0, 0); }

}  // namespace drevlin::winui
