/*
 * Builds the result list's popup menu and the text that copying its paths yields. BuildListMenu
 * moves the rows, paths and files into the ListMenu it returns, so the command picked later acts
 * on them and not on a new selection.
 */
#include "winui/list_menu.h"

#include "text/window_texts.h"
#include "platform/win32/wide_text.h"

namespace drevlin::winui {

namespace {

void Append(HMENU menu, UINT command, std::string_view text, bool enabled) {
  ::AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), command, win32::ToWide(text).c_str());
}

}  // namespace

ListMenu BuildListMenu(ListMenuState state, Language language) {
  // After these moves `state` holds only its archive lines and flags; the paths must be read from
  // `built`.
  ListMenu built{UniqueMenu(::CreatePopupMenu()), std::move(state.paths), std::move(state.files),
                 std::move(state.rows)};
  HMENU menu = built.menu.Get();
  // With no menu created, the caller gets a null handle to test before tracking it.
  if (menu == nullptr) return built;
  // A line, not a command: its identifier is never returned, as it is greyed.
  for (const std::string& line : state.archiveLines) Append(menu, 0, line, false);
  if (!state.archiveLines.empty()) ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  const bool havePaths = !built.paths.empty();
  Append(menu, kCmdOpenFolder, TextOf(WindowText::kOpenFolderItem, language), havePaths);
  Append(menu, kCmdCopyPaths, TextOf(WindowText::kCopyPathsItem, language), havePaths);
  Append(menu, kCmdMarkSafe, TextOf(WindowText::kMarkSafeItem, language), havePaths && state.canMarkSafe);
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  Append(menu, kCmdTickAll, TextOf(WindowText::kTickAllItem, language), state.canTick);
  Append(menu, kCmdUntickAll, TextOf(WindowText::kUntickAllItem, language), state.canTick);
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  Append(menu, kCmdQuarantineView, TextOf(WindowText::kQuarantineViewItem, language), true);
  return built;
}

std::wstring PathLines(const std::vector<std::string>& paths) {
  std::wstring text;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // The break goes between paths only: "a" and "b" give "a\r\nb", one path gives no break.
    if (i > 0) text += L"\r\n";
    text += win32::ToWide(paths[i]);
  }
  return text;
}

}  // namespace drevlin::winui
