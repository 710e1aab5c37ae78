/*
 * Holds each text of the quarantine view as one row with a Chinese and an English wording, and
 * hands out one of the two on request. The enum value names the row and is also what sizes the
 * table, a compile-time check compares the two, and TextOf reads the row for a language. Nothing
 * is formatted here: a row with "{1}" or "{2}" leaves with its markers still in it, and the caller
 * puts the values in afterwards. There is no mutable state, so calls need no order.
 */
#include "text/held_texts.h"

#include <array>

#include "text/catalog.h"

namespace drevlin {

namespace {

using H = HeldText;

// The size is kLast + 1, here 50 + 1 = 51 rows, so kLast has to name the last enumerator: a value
// added after kMarkKept needs kLast moved to it as well as a row here. Spaces and line breaks at
// the ends of a text are part of it, because some rows are pieces of a longer message. The notes
// line with 2 files gone and 1 damaged record line, for example, joins up as "Note: files missing:
// 2 (marked; “Drop records” removes them); damaged lines in the records, skipped: 1."
constexpr std::array<TextRow<HeldText>, static_cast<std::size_t>(H::kLast) + 1> kHeldTexts{{
    {H::kTitle, "隔离区", "Quarantine"},
    {H::kRestore, "恢复到原处", "Restore"},
    {H::kRestoreTo, "恢复到...", "Restore to..."},
    {H::kDelete, "永久删除", "Delete forever"},
    {H::kDropRecords, "移除记录", "Drop records"},
    {H::kOpenFolder, "打开隔离文件夹", "Open folder"},
    {H::kClose, "关闭", "Close"},
    {H::kByPercent, "按可疑概率", "By suspicion"},
    {H::kByTime, "按时间（最新在前）", "Newest first"},
    {H::kRestorePickerTitle, "请选择要恢复到的目录：", "Choose the folder to restore into:"},
    {H::kStoredHeading, "存储名", "Stored as"},
    {H::kTimeHeading, "隔离时间", "Quarantined"},
    {H::kPercentHeading, "可疑概率", "Suspicion"},
    {H::kOriginalHeading, "原路径", "Original path"},
    {H::kGoneMark, "（文件已丢失）", "(file missing) "},
    {H::kRestoreIntoQuarantine, "不能恢复到隔离文件夹本身：请选择别的目录。",
     "Files cannot be restored into the quarantine folder itself: choose another folder."},
    {H::kReading, "正在读取隔离区……", "Reading the quarantine…"},
    {H::kNoThread, "无法读取隔离区：无法启动工作线程，请稍后再试。",
     "Cannot read the quarantine: no worker thread could be started; try again later."},
    {H::kWaiting, "另一个 Drevlin 正在使用隔离区，等待中……（关闭此窗口可取消）",
     "Another Drevlin is using the quarantine, waiting… (close this window to cancel)"},

    {H::kCannotRead, "无法读取隔离区：{1}", "Cannot read the quarantine: {1}"},
    {H::kHolds, "隔离区 {1} 中有 {2} 个文件", "Files in the quarantine {1}: {2}"},
    {H::kGoneApart, "（另有 {1} 条记录的文件已丢失）", " (and {1} records whose file is missing)"},

    {H::kNotesStart, "注意：", "Note: "},
    {H::kNotesJoin, "；", "; "},
    {H::kNotesEnd, "。", "."},
    {H::kNotesGone, "{1} 个文件已丢失（已标出，可“移除记录”）", "files missing: {1} (marked; “Drop records” removes them)"},
    {H::kNotesSkipped, "记录文件中 {1} 行已损坏，已跳过", "damaged lines in the records, skipped: {1}"},
    {H::kNotesUnsettled, "{1} 次中断的移动无法处理", "interrupted moves that could not be settled: {1}"},
    {H::kNotesSettled, "{1} 次中断的移动已处理", "interrupted moves settled: {1}"},
    {H::kNotesTemporary, "{1} 个临时文件无法删除", "temporary files that could not be removed: {1}"},

    {H::kChosenFolderHasIt, "所选目录中已有同名的文件，不会覆盖（可另选一个目录）",
     "the chosen folder already has a file of that name, which is never overwritten (choose another folder)"},
    {H::kOriginalHasIt, "原处已有同名的文件，不会覆盖（可用“恢复到...”放到别的目录）",
     "a file of that name is at the original place now, which is never overwritten "
     "(“Restore to...” puts it in another folder)"},
    {H::kCannotDelete, "无法删除：{1}", "Cannot delete: {1}"},
    {H::kRecordsDropped, "已移除 {1} 条记录。", "Records dropped: {1}."},
    {H::kFilesDeleted, "已永久删除 {1} 个文件。", "Files deleted for good: {1}."},
    {H::kRecordsNotDropped, "{1} 条记录未能移除：\n", "Records that could not be dropped: {1}\n"},
    {H::kFilesNotDeleted, "{1} 个文件未能删除，仍在隔离区：\n",
     "Files that could not be deleted, still in the quarantine: {1}\n"},
    {H::kDeleteQuestion, "永久删除 {1} 个文件？此操作无法撤销。", "Delete {1} files for good? This cannot be undone."},
    {H::kDropQuestion, "移除 {1} 条记录？这些记录的文件已不在隔离文件夹中。",
     "Drop {1} records? Their files are no longer in the quarantine folder."},
    {H::kCannotRestore, "无法恢复：{1}", "Cannot restore: {1}"},
    {H::kRestored, "已恢复 {1} 个文件。", "Files restored: {1}."},
    {H::kRestoreStopped, "恢复已停止：未尝试 {1} 个。", " Restore stopped: not tried: {1}."},
    {H::kNotRestored, "{1} 个文件未能恢复，仍在隔离区：\n",
     "Files that could not be restored, still in the quarantine: {1}\n"},
    {H::kMoreNotes, "……另有 {1} 条", "… and {1} more"},
    {H::kMembersHeading, "因压缩包中的这些成员而隔离：", "Quarantined for these members of the archive:"},
    {H::kMoreMembers, "……另有 {1} 个成员", "… and {1} more members"},

    {H::kMarkSafe, "标记为安全", "Mark safe"},
    {H::kMarkSafeQuestion, "将 {1} 个文件标记为安全并恢复？它们的内容以后不再列为可疑。",
     "Mark {1} files safe and restore them? Their content is no longer listed as suspicious."},
    {H::kMarkedSafe, "已标记为安全：{1} 个文件。", "Marked safe: {1} file(s)."},
    {H::kCannotMarkSafe, "无法标记为安全，因此未恢复任何文件：{1}", "Cannot mark safe, so nothing was restored: {1}"},
    {H::kMarkKept, "未能恢复的文件仍标记为安全：它们的内容再次出现时不会列出。",
     "The files not restored stay marked safe: their content is not listed when it is met again."},
}};
// Needed because std::array accepts fewer rows than its size and value-initializes the rest, so a
// forgotten row would not stop the build by itself. A surplus row is already a compile error.
static_assert(CompleteTable(kHeldTexts));

}  // namespace

// Overloaded on the enum type: a scoped enum does not convert to another, so a WindowText cannot
// end up in this table. `id` must be one of the named values, as nothing here handles a number
// outside the table.
std::string_view TextOf(HeldText id, Language language) { return RowOf(kHeldTexts, id).In(language); }

}  // namespace drevlin
