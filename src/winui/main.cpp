// drevlin.exe: the native dialog. A folder given on the command line
// (drevlin.exe FOLDER, as the Explorer verb starts it) is scanned at once.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "platform/command_line.h"
#include "platform/win32/command_line.h"
#include "winui/main_dlg.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // The folder dialog is a COM object of the shell.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  int status = 0;
  {
    drevlin::winui::MainDlg dialog(instance);
    if (const auto args = drevlin::win32::CommandLineArguments(); args.size() > 1 && !args[1].empty()) {
      dialog.ScanAtStart(drevlin::AbsoluteUserPath(args[1]));
    }
    status = dialog.Run();
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return status;
}
