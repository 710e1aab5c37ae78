/*
 * Runs the shell's open dialog in folder mode and turns the confirmed item into a UTF-8 path; each
 * COM reference sits in a ComPtr, so the early returns release it too.
 */
#include "winui/folder_chooser.h"

#include <shobjidl.h>

#include "platform/win32/wide_text.h"
#include "winui/com_ptr.h"

namespace drevlin::winui {

std::optional<std::string> ChooseFolder(HWND owner, std::string_view title, const std::string& startFolder) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                dialog.PutVoid()))) {
    return std::nullopt;
  }
  DWORD options = 0;
  dialog->GetOptions(&options);
  // Added to the options the dialog already has, so its defaults stay.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(win32::ToWide(title).c_str());
  if (!startFolder.empty()) {
    ComPtr<IShellItem> start;
    // A start folder the shell cannot resolve, such as a deleted one, is skipped and the dialog
    // still opens.
    if (SUCCEEDED(::SHCreateItemFromParsingName(win32::ToWide(startFolder).c_str(), nullptr, IID_IShellItem,
                                                start.PutVoid()))) {
      dialog->SetFolder(start.Get());
    }
  }
  if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled, or no dialog
  ComPtr<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.Put()))) return std::nullopt;
  // Stays null when no path is handed out; CoTaskMemFree accepts that.
  PWSTR path = nullptr;
  std::optional<std::string> folder;
  // A confirmed item without a file-system path empties the field, so Start
  // then asks for a folder.
  folder = SUCCEEDED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path ? win32::FromWide(path) : std::string();
  ::CoTaskMemFree(path);
  return folder;
}

}  // namespace drevlin::winui
