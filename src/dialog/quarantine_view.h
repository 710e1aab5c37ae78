#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/quarantine_restore.h"

// What the 隔离区 dialog shows and says, in both windows: the files the
// quarantine holds, in the order asked for, and what a restore did.
namespace drevlin {

inline constexpr std::string_view kTextQuarantineTitle = "隔离区";
inline constexpr std::string_view kTextQuarantineMenu = "隔离区...";
inline constexpr std::string_view kTextRestore = "恢复到原处";
inline constexpr std::string_view kTextRestoreTo = "恢复到...";
inline constexpr std::string_view kTextOpenQuarantine = "打开隔离文件夹";
inline constexpr std::string_view kTextClose = "关闭";
inline constexpr std::string_view kTextByPercent = "按可疑概率";
inline constexpr std::string_view kTextByTime = "按时间（最新在前）";
inline constexpr std::string_view kTextRestorePickerTitle = "请选择要恢复到的目录：";

// The list's columns: stored name, when (UTC), percent, original path.
inline constexpr std::string_view kHeldHeadings[] = {"存储名", "隔离时间 (UTC)", "可疑概率", "原路径"};
inline constexpr int kHeldColumnCount = 4;

enum class HeldOrder { kPercent, kNewest };

// The records held, highest percent first or newest first (ties keep the
// order they were taken in).
std::vector<QuarantineRecord> SortedHeld(std::vector<QuarantineRecord> held, HeldOrder order);

// The text of column `column` of a held record.
std::string HeldColumnText(const QuarantineRecord& record, int column);

// The dialog's status line: how many files the folder holds, or why it
// cannot be read.
std::string HeldSummaryText(const QuarantineListing& listing);

// What a restore did: how many files went back and, for each that did not,
// its stored name, where it was to go and why (at most 20 listed), then
// what opening the quarantine settled or found damaged.
std::string RestoreResultText(const RestoreRun& run);

// A restore failure in the window's language.
std::string RestoreReasonText(const Error& error);

}  // namespace drevlin
