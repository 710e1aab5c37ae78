#include "winui/show_in_folder.h"

#include <windows.h>
#include <shlobj.h>

#include <memory>

#include "platform/win32/wide_text.h"

namespace drevlin::winui {

namespace {

struct ItemIdListFreer {
  void operator()(ITEMIDLIST* list) const { ::ILFree(list); }
};

}  // namespace

bool ShowInFolder(const std::string& file) {
  const std::unique_ptr<ITEMIDLIST, ItemIdListFreer> item(::ILCreateFromPathW(win32::ToWide(file).c_str()));
  if (!item) return false;
  // No child items: the list names the one item, whose parent folder opens
  // with that item selected.
  return SUCCEEDED(::SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0));
}

}  // namespace drevlin::winui
