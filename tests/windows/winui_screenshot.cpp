// Scans a folder in the real dialog, ticks the top row, and saves the window
// as it shows on the screen: winui_screenshot FOLDER OUT.png [zh|en], in the
// language named (Chinese by default).
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "dialog/control_ids.h"
#include "dialog_thread.h"
#include "platform/win32/wide_text.h"
#include "text/language.h"
#include "png_writer.h"

int wmain(int argc, wchar_t** argv) {
  // argv[3] is read only when there are four arguments; a language name that is not recognised
  // ends with status 2, like a wrong count.
  const auto language =
      argc == 4 ? drevlin::LanguageOfOption(drevlin::win32::FromWide(argv[3])) : drevlin::Language::kChinese;
  if ((argc != 3 && argc != 4) || !language) return 2;
  drevlin::testing::DialogThread ui(*language);
  if (!ui.Window()) return 1;
  ui.Dialog().SetText(drevlin::IDC_SCAN_PATH, drevlin::win32::FromWide(argv[1]));
  ui.Click(drevlin::IDC_BTN_START);
  if (!ui.WaitForWorker(120000)) return 1;
  HWND list = ui.Control(drevlin::IDC_RESULT_LIST);
  ListView_SetCheckState(list, 0, TRUE);
  // Row 1 gets the selection while row 0 has the tick, so the picture shows both states.
  ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ::SetForegroundWindow(ui.Window());
  ::SetFocus(list);
  ::RedrawWindow(ui.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ::Sleep(700);

  // What the screen shows of the window, frame included.
  RECT frame;
  ::GetWindowRect(ui.Window(), &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // The negative height makes the bitmap top-down, so its first bytes are the top row. At 32 bits
  // a pixel the rows have no padding, and the loop below can treat them as one run.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The previous bitmap is kept to be selected back later, because a bitmap still selected into a
  // DC must not be deleted.
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
  ::GdiFlush();
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  const auto* bgra = static_cast<const std::uint8_t*>(bits);
  // Turns blue, green, red, unused into red, green, blue: pixel 1 reads bytes 6, 5, 4 and fills
  // rgb 3, 4, 5.
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    rgb[i * 3] = bgra[i * 4 + 2];
    rgb[i * 3 + 1] = bgra[i * 4 + 1];
    rgb[i * 3 + 2] = bgra[i * 4];
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return drevlin::testing::WritePng(argv[2], width, height, rgb) ? 0 : 1;
}
