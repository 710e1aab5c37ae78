#include "winui/show_in_folder.h"

#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>

#include <memory>
#include <system_error>

#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace drevlin::winui {

namespace {

struct ItemIdListFreer {
  void operator()(ITEMIDLIST* list) const { ::CoTaskMemFree(list); }
};

}  // namespace

Status ShowInFolder(const std::string& file) {
  ITEMIDLIST* parsed = nullptr;
  const HRESULT found = ::SHParseDisplayName(win32::ToWide(file).c_str(), nullptr, &parsed, 0, nullptr);
  const std::unique_ptr<ITEMIDLIST, ItemIdListFreer> item(parsed);
  if (FAILED(found)) return win32::ErrorOfHresult(found, Operation::kOpen, file);
  if (!item) return Error::System(std::make_error_code(std::errc::no_such_file_or_directory), Operation::kOpen, file);
  // No child items: the list names the one item, whose parent folder opens
  // with that item selected.
  const HRESULT shown = ::SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0);
  if (FAILED(shown)) return win32::ErrorOfHresult(shown, Operation::kOpen, file);
  return {};
}

Status OpenFolderWindow(const std::string& folder) {
  // The "explore" verb opens a folder only: nothing at that path is run.
  const auto started = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"explore", win32::ToWide(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (started > 32) return {};
  return Error::System(started == 0 ? std::make_error_code(std::errc::not_enough_memory)
                                    : win32::ErrorCodeOf(static_cast<DWORD>(started)),
                       Operation::kOpen, folder);
}

}  // namespace drevlin::winui
