// drevlin.exe: the native dialog. It takes no command line.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "winui/main_dlg.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // The folder dialog is a COM object of the shell.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  int status = 0;
  {
    drevlin::winui::MainDlg dialog(instance);
    status = dialog.Run();
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return status;
}
