#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "text/language.h"

namespace drevlin::winui {

// The commands of the result list's context menu, as TrackPopupMenu returns
// them (0 is "nothing chosen").
enum ListCommand : UINT {
  kCmdOpenFolder = 1,
  kCmdCopyPaths,
  kCmdTickAll,
  kCmdUntickAll,
  kCmdQuarantineView,
};

// Owns a popup menu and destroys it when it goes.
class UniqueMenu {
 public:
  UniqueMenu() = default;
  explicit UniqueMenu(HMENU menu) : menu_(menu) {}
  UniqueMenu(UniqueMenu&& other) noexcept : menu_(std::exchange(other.menu_, nullptr)) {}
  UniqueMenu& operator=(UniqueMenu&& other) noexcept {
    if (this != &other) {
      if (menu_) ::DestroyMenu(menu_);
      menu_ = std::exchange(other.menu_, nullptr);
    }
    return *this;
  }
  UniqueMenu(const UniqueMenu&) = delete;
  UniqueMenu& operator=(const UniqueMenu&) = delete;
  ~UniqueMenu() {
    if (menu_) ::DestroyMenu(menu_);
  }

  HMENU Get() const { return menu_; }

 private:
  HMENU menu_ = nullptr;
};

// A context menu of the result list and the paths of the rows it was opened
// for, taken when it was built: rows a running scan inserts meanwhile move
// the others, and the commands still act on the files the user saw.
struct ListMenu {
  UniqueMenu menu;
  std::vector<std::string> paths;
};

// 打开所在文件夹 and 复制路径 (greyed when `paths` is empty), a separator,
// 全部勾选 and 全部取消 (greyed unless `canTick`: the list has rows and no
// quarantine waits or runs), a separator and 隔离区... (always there); in
// `language`.
ListMenu BuildListMenu(std::vector<std::string> paths, bool canTick, Language language);

// The paths one per line, with the "\r\n" Windows programs expect.
std::wstring PathLines(const std::vector<std::string>& paths);

}  // namespace drevlin::winui
