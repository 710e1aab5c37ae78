#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "dialog/control_ids.h"
#include "text/window_texts.h"

namespace drevlin {

// The dialog's template: every control, its kind, its text (none for the
// fields the window fills) and place in dialog units (x, y, width, height),
// in creation order (kTabOrder gives the tab order). Each width holds the
// longer of the control's two texts in 9-point 宋体 (a Latin letter is 4
// units wide, a Chinese character 8).
enum class ControlKind { kStatic, kButton, kDefaultButton, kListView };

struct ControlTemplate {
  int id;
  ControlKind kind;
  std::optional<WindowText> text;
  int x, y, width, height;
};

inline constexpr int kDialogWidthDu = 380;
inline constexpr int kDialogHeightDu = 223;
inline constexpr std::string_view kDialogFontFace = "宋体";
inline constexpr int kDialogFontPoints = 9;

// The initial text of IDC_SCAN_PATH is the default folder, filled in by the
// front end; the template leaves it empty.
inline constexpr std::array<ControlTemplate, 15> kDialogControls{{
    {IDC_BTN_START, ControlKind::kDefaultButton, WindowText::kStartButton, 12, 203, 50, 14},
    {IDC_BTN_EXIT, ControlKind::kButton, WindowText::kExitButton, 314, 202, 50, 14},
    {IDC_LBL_SCANNING, ControlKind::kStatic, WindowText::kScanningLabel, 10, 19, 37, 9},
    {IDC_SCAN_PATH, ControlKind::kStatic, std::nullopt, 53, 33, 200, 10},
    {IDC_BTN_STOP, ControlKind::kButton, WindowText::kStopButton, 70, 203, 50, 14},
    {IDC_LBL_PATH, ControlKind::kStatic, WindowText::kPathLabel, 10, 33, 42, 12},
    {IDC_CURRENT_FILE, ControlKind::kStatic, std::nullopt, 53, 19, 317, 9},
    {IDC_BTN_CHOOSE, ControlKind::kButton, WindowText::kChooseButton, 313, 31, 49, 12},
    {IDC_RESULT_LIST, ControlKind::kListView, std::nullopt, 9, 48, 361, 137},
    {IDC_SCANNED_COUNT, ControlKind::kStatic, std::nullopt, 77, 189, 103, 9},
    // 60 wide for "Files scanned:"; the count starts at 77.
    {IDC_LBL_SCANNED, ControlKind::kStatic, WindowText::kScannedLabel, 10, 189, 60, 8},
    {IDC_LBL_SUSPICIOUS, ControlKind::kStatic, WindowText::kSuspiciousLabel, 183, 191, 46, 8},
    {IDC_SUSPICIOUS_COUNT, ControlKind::kStatic, std::nullopt, 237, 191, 103, 9},
    // 120 units of text: from 188 it ends 4 units before 退出 (from 314) and
    // 10 after 放入隔离区.
    {IDC_CREDIT, ControlKind::kStatic, WindowText::kCredit, 188, 203, 122, 10},
    {IDC_BTN_QUARANTINE, ControlKind::kButton, WindowText::kQuarantineButton, 128, 203, 50, 14},
}};

// The text a control of the template starts with in `language`; empty for
// the fields the window fills.
inline std::string_view InitialText(const ControlTemplate& control, Language language) {
  return control.text ? TextOf(*control.text, language) : std::string_view();
}

// The tab stops in the order the eye takes them: the folder, the list, then
// the buttons below it from left to right. (The template creates them in
// another order; the windows set this one.)
inline constexpr std::array<int, 6> kTabOrder{IDC_BTN_CHOOSE, IDC_RESULT_LIST,    IDC_BTN_START,
                                              IDC_BTN_STOP,   IDC_BTN_QUARANTINE, IDC_BTN_EXIT};

}  // namespace drevlin
