/*
 * Asks Windows for its system and Windows folders and returns each as UTF-8, or nullopt when the
 * call fails.
 */
#include "platform/system_directory.h"

#include <windows.h>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_folder.h"

namespace drevlin {

namespace {

using FolderQuery = UINT(WINAPI*)(LPWSTR, UINT);

std::optional<std::string> AskFolder(FolderQuery query) {
  std::wstring folder(MAX_PATH, L'\0');
  UINT length = query(folder.data(), static_cast<UINT>(folder.size()));
  if (length > folder.size()) {  // too small: `length` is the size needed
    folder.resize(length);
    length = query(folder.data(), static_cast<UINT>(folder.size()));
  }
  // Zero means the call failed; on success `length` leaves out the terminating null, so it stays
  // below the buffer size.
  if (length == 0 || length > folder.size()) return std::nullopt;
  folder.resize(length);
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return win32::FromWide(folder);
}

}  // namespace

std::optional<std::string> SystemDirectory() { return AskFolder(::GetSystemDirectoryW); }

std::optional<std::string> WindowsFolder() { return AskFolder(::GetWindowsDirectoryW); }

}  // namespace drevlin
