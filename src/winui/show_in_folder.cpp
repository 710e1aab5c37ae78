#include "winui/show_in_folder.h"

#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>

#include <memory>

#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace drevlin::winui {

namespace {

struct ItemIdListFreer {
  void operator()(ITEMIDLIST* list) const { ::CoTaskMemFree(list); }
};

std::error_code ErrorOf(HRESULT result) {
  if (HRESULT_FACILITY(result) == FACILITY_WIN32) return win32::ErrorCodeOf(HRESULT_CODE(result));
  return {static_cast<int>(result), std::system_category()};
}

}  // namespace

std::error_code ShowInFolder(const std::string& file) {
  ITEMIDLIST* parsed = nullptr;
  const HRESULT found = ::SHParseDisplayName(win32::ToWide(file).c_str(), nullptr, &parsed, 0, nullptr);
  const std::unique_ptr<ITEMIDLIST, ItemIdListFreer> item(parsed);
  if (FAILED(found)) return ErrorOf(found);
  if (!item) return std::make_error_code(std::errc::no_such_file_or_directory);
  // No child items: the list names the one item, whose parent folder opens
  // with that item selected.
  const HRESULT shown = ::SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0);
  return FAILED(shown) ? ErrorOf(shown) : std::error_code();
}

std::error_code OpenFolderWindow(const std::string& folder) {
  // The "explore" verb opens a folder only: nothing at that path is run.
  const auto started = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"explore", win32::ToWide(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (started > 32) return {};
  return started == 0 ? std::make_error_code(std::errc::not_enough_memory)
                      : win32::ErrorCodeOf(static_cast<DWORD>(started));
}

}  // namespace drevlin::winui
