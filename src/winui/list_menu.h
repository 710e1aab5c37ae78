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
  kCmdMarkSafe,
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

// A context menu of the result list and the rows it was opened for, their
// paths taken when it was built: rows a running scan inserts meanwhile move
// the others, and the commands still act on the files the user saw.
struct ListMenu {
  UniqueMenu menu;
  std::vector<std::string> paths;  // as shown: a member's with its chain
  std::vector<std::string> files;  // on the disk: a member's archive
  std::vector<int> rows;           // for 标记为安全, which only runs while no scan does
};

// What a menu is built from: the rows it acts on and what may be done now.
struct ListMenuState {
  std::vector<int> rows;
  std::vector<std::string> paths;
  std::vector<std::string> files;
  // Lines for the member rows among them (ArchiveRowLines), shown greyed
  // above the commands.
  std::vector<std::string> archiveLines;
  bool canTick = false;      // the list has rows and no quarantine waits or runs
  bool canMarkSafe = false;  // nothing runs
};

// The archive lines and a separator (when there are any); 打开所在文件夹,
// 复制路径 and 标记为安全 (greyed when there are no paths; 标记为安全 also
// unless `canMarkSafe`), a separator, 全部勾选 and 全部取消 (greyed unless
// `canTick`), a separator and 隔离区... (always there); in `language`.
ListMenu BuildListMenu(ListMenuState state, Language language);

// The paths one per line, with the "\r\n" Windows programs expect.
std::wstring PathLines(const std::vector<std::string>& paths);

}  // namespace drevlin::winui
