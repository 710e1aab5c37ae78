// drevlin.exe: the native dialog. A folder given on the command line
// (drevlin.exe FOLDER, as the Explorer verb starts it) is scanned at once.
// A program of the window subsystem has no console to print to, so --help
// and --version answer in a message box.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "text/language.h"
#include "text/window_texts.h"
#include "dialog/window_arguments.h"
#include "platform/command_line.h"
#include "platform/win32/command_line.h"
#include "platform/win32/wide_text.h"
#include "winui/main_dlg.h"

namespace {

void Say(const std::string& text) {
  ::MessageBoxW(nullptr, drevlin::win32::ToWide(text).c_str(), drevlin::win32::ToWide(drevlin::TextOf(drevlin::WindowText::kMessageCaption, drevlin::Language::kChinese)).c_str(),
                MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  const std::vector<std::string> args = drevlin::win32::CommandLineArguments();
  const drevlin::WindowArguments read =
      drevlin::ReadWindowArguments(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()),
                                   drevlin::WindowLanguage(std::nullopt));
  if (read.action == drevlin::WindowArguments::Action::kHelp) {
    Say(drevlin::WindowHelpText(drevlin::TextOf(drevlin::WindowText::kManualBesideProgram, read.language), read.language));
    return 0;
  }
  if (read.action == drevlin::WindowArguments::Action::kVersion) {
    Say(std::string("Drevlin ") + DREVLIN_VERSION);
    return 0;
  }
  // The folder dialog is a COM object of the shell.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  int status = 0;
  {
    drevlin::winui::MainDlg dialog(instance, read.language);
    if (read.action == drevlin::WindowArguments::Action::kRefused) {
      dialog.RefuseAtStart(read.refusal);
    } else if (!read.folder.empty()) {
      dialog.ScanAtStart(drevlin::AbsoluteUserPath(read.folder));
    }
    status = dialog.Run();
  }
  if (SUCCEEDED(com)) ::CoUninitialize();
  return status;
}
