#pragma once

#include <array>
#include <string_view>

#include "dialog/control_ids.h"

namespace drevlin {

// The dialog's template: every control, its kind, initial text and place in
// dialog units (x, y, width, height), in creation order (kTabOrder gives the
// tab order).
enum class ControlKind { kStatic, kButton, kDefaultButton, kListView };

struct ControlTemplate {
  int id;
  ControlKind kind;
  std::string_view initialText;
  int x, y, width, height;
};

inline constexpr int kDialogWidthDu = 380;
inline constexpr int kDialogHeightDu = 223;
inline constexpr std::string_view kDialogCaption = "Drevlin            ";  // twelve spaces
inline constexpr std::string_view kDialogFontFace = "宋体";
inline constexpr int kDialogFontPoints = 9;

// The initial text of IDC_SCAN_PATH is the user's home folder, filled in by
// the front end; the template leaves it empty.
inline constexpr std::array<ControlTemplate, 15> kDialogControls{{
    {IDC_BTN_START, ControlKind::kDefaultButton, "开始扫描", 12, 203, 50, 14},
    {IDC_BTN_EXIT, ControlKind::kButton, "退出", 314, 202, 50, 14},
    {IDC_LBL_SCANNING, ControlKind::kStatic, "正在扫描:", 10, 19, 37, 9},
    {IDC_SCAN_PATH, ControlKind::kStatic, "", 53, 33, 200, 10},
    {IDC_BTN_STOP, ControlKind::kButton, "停止扫描", 70, 203, 50, 14},
    {IDC_LBL_PATH, ControlKind::kStatic, "扫描路径:", 10, 33, 42, 12},
    {IDC_CURRENT_FILE, ControlKind::kStatic, "", 53, 19, 317, 9},
    {IDC_BTN_CHOOSE, ControlKind::kButton, "选择", 313, 31, 49, 12},
    {IDC_RESULT_LIST, ControlKind::kListView, "", 9, 48, 361, 137},
    {IDC_SCANNED_COUNT, ControlKind::kStatic, "", 77, 189, 103, 9},
    {IDC_LBL_SCANNED, ControlKind::kStatic, "已扫描文件数:", 10, 189, 53, 8},
    {IDC_LBL_SUSPICIOUS, ControlKind::kStatic, "可疑文件数:", 183, 191, 46, 8},
    {IDC_SUSPICIOUS_COUNT, ControlKind::kStatic, "", 237, 191, 103, 9},
    // 126 wide from 197 would run under 退出 (from 314): it ends 3 units before it.
    {IDC_CREDIT, ControlKind::kStatic, "Drevlin 启发式可执行文件扫描器", 197, 203, 114, 10},
    {IDC_BTN_QUARANTINE, ControlKind::kButton, "放入隔离区", 128, 203, 50, 14},
}};

// Texts the scan, the quarantine and the handlers show.
inline constexpr std::string_view kTextChooseFolderFirst = "请选择一个要扫描的目录！";
inline constexpr std::string_view kTextNoFolder = "空目录!";
inline constexpr std::string_view kTextScanDone = "扫描完成!";
inline constexpr std::string_view kTextQuarantineDone = "隔离完成!";
// While another Drevlin holds the quarantine, and when the wait was stopped.
inline constexpr std::string_view kTextQuarantineWaiting = "另一个 Drevlin 正在使用隔离区，等待中……（按“停止扫描”可取消）";
inline constexpr std::string_view kTextQuarantineStopped = "隔离已停止：未移动任何文件。";
// A scan of the quarantine folder, or of a folder inside it, is refused.
inline constexpr std::string_view kTextCannotScanQuarantine = "不能扫描隔离区文件夹；请用 隔离区 查看其中的文件";
// Nothing could be moved at all; a message says why.
inline constexpr std::string_view kTextQuarantineFailed = "隔离失败：未移动任何文件。";
inline constexpr std::string_view kTextPickerTitle = "请选择您要扫描的目录：";

// The short help that F1 shows in both windows; the program has no help file.
inline constexpr std::string_view kTextHelp =
    "Drevlin 启发式可执行文件扫描器\n\n"
    "1. 按“选择”指定要扫描的目录。\n"
    "2. 按“开始扫描”（或回车）查找可疑的 32 位 Windows 可执行文件，"
    "结果按可疑概率从高到低排列。\n"
    "3. 勾选文件后按“放入隔离区”，文件会被移到您的用户目录下的 Virus-Quarantine 文件夹，"
    "存为只有您能读写的普通数据文件；同名的文件另加编号（name.001 …）。"
    "每个文件的原路径和 SHA-256 记在该文件夹的 manifest.jsonl 中。扫描从不进入这个文件夹。\n"
    "4. 恢复：按 Ctrl+Shift+Q（或在结果列表的右键菜单中选“隔离区...”）打开“隔离区”，"
    "列出隔离的文件，选中后按“恢复到原处”（原处已有文件时不覆盖）或“恢复到...”放到另选的目录。"
    "终端中 drevlin-scan --quarantined 与 --restore 存储名 做同样的事。\n\n"
    "每次扫描结束后，结果记录在所扫描目录中的 tolbrin.log。";

// The tab stops in the order the eye takes them: the folder, the list, then
// the buttons below it from left to right. (The template creates them in
// another order; the windows set this one.)
inline constexpr std::array<int, 6> kTabOrder{IDC_BTN_CHOOSE, IDC_RESULT_LIST,    IDC_BTN_START,
                                              IDC_BTN_STOP,   IDC_BTN_QUARANTINE, IDC_BTN_EXIT};

// The result list's context menu, in both windows; '&' marks the access key.
inline constexpr std::string_view kTextOpenFolder = "打开所在文件夹(&O)";
inline constexpr std::string_view kTextCopyPaths = "复制路径(&C)";
inline constexpr std::string_view kTextTickAll = "全部勾选(&T)";
inline constexpr std::string_view kTextUntickAll = "全部取消(&U)";
inline constexpr std::string_view kTextQuarantineMenuItem = "隔离区(&Q)...";

// The caption of every message box: the product's name as the window writes it.
inline constexpr std::string_view kMessageCaption = "Drevlin";

}  // namespace drevlin
