/*
 * Supplies the sentences a folder watch says to a person, in Chinese or English. WatchWording
 * looks up the raw wording in a table checked at compile time, and WatchSays passes that wording
 * with the caller's named values to FillIn. The table is constant and neither function keeps
 * anything between calls.
 */
#include "text/watch_texts.h"

#include <array>

#include "text/catalog.h"

namespace drevlin {

namespace {

using enum WatchText;

// kLogStarted must stay the last enumerator, since it sizes the table (13 + 1 = 14 rows); a value
// added after it needs the size changed too. The 2 seconds in kWatching are written into both
// wordings, so they have to be edited if that time changes. kSummary is the one row that ends with
// its own line break.
constexpr std::array<TextRow<WatchText>, static_cast<std::size_t>(kLogStarted) + 1> kWatchTexts{{
    {kNeedsFolder, "--watch 至少需要一个文件夹 DIR", "--watch needs at least one folder DIR"},
    {kWatching, "正在监视“{path}”及其下的每个文件夹（文件大小保持 2 秒不变后评估）",
     "watching '{path}' and every folder below it (a file is rated once its size holds still for 2 s)"},
    {kCannotWatch, "无法监视“{path}”：{reason}", "cannot watch '{path}': {reason}"},
    {kNoFolderWatched, "没有可以监视的文件夹", "no folder could be watched"},
    {kCannotWatchQuarantine, "不能监视隔离文件夹或其中的文件夹", "cannot watch the quarantine folder or a folder inside it"},
    {kWatchEnded, "无法继续监视“{path}”：{reason}", "cannot watch '{path}' any longer: {reason}"},
    {kRescanning, "“{path}”下的变化通知丢失（一次太多）：重新查看该文件夹，只评估有变化的文件",
     "notices of changes below '{path}' were lost (too many at once): walking it again for the files that "
     "changed"},
    {kListNotUsed, "警告：无法读取 {list}，因此不使用它：{reason}", "warning: {list} cannot be read, so it is not used: {reason}"},
    {kQuarantineBusy, "另一个 Drevlin 正在使用隔离文件夹 {folder}；{count} 个列出的文件等它空闲后再移入（监视继续）",
     "another Drevlin is using the quarantine folder {folder}; {count} listed file(s) wait and are moved once it "
     "is free (the watch goes on)"},
    {kSummary, "监视结束：已评估 {rated} 个文件；{listed} 个列出，{allowed} 个已标记为安全，{moved} 个已隔离，{unreadable} 个无法读取。\n",
     "Watch ended: rated {rated} file(s); {listed} listed, {allowed} marked safe, {moved} quarantined, "
     "{unreadable} could not be read.\n"},
    {kStoppedByRequest, "按请求停止监视", "the watch was asked to stop"},
    {kCommandLineNotUnderstood, "无法理解命令行（drevlin-scan.exe --help 说明各选项）：{args}",
     "the command line is not understood (drevlin-scan.exe --help lists the options): {args}"},
    {kJsonlExcludesQuarantine, "--jsonl 只有与 --watch 一起时才能与 --quarantine 同用",
     "--jsonl goes with --quarantine only when watching (--watch)"},
    {kLogStarted, "drevlin-watch {version} 开始", "drevlin-watch {version} started"},
}};
// Catches a row left out at the end, which std::array alone would fill with a value-initialized
// one.
static_assert(CompleteTable(kWatchTexts), "every WatchText needs its row, in order, in both languages");

}  // namespace

// Returns the markers unreplaced, so a row such as kCannotWatch is fit to show only after its
// values are filled in.
std::string_view WatchWording(WatchText id, Language language) { return RowOf(kWatchTexts, id).In(language); }

// The names in `slots` must match the row's markers: kCannotWatch takes "path" and "reason". A row
// without markers, such as kNoFolderWatched, needs no slots. The values are handed on as given, so
// any escaping for a screen is up to the caller.
std::string WatchSays(WatchText id, Language language, std::initializer_list<Slot> slots) {
  return FillIn(WatchWording(id, language), slots);
}

}  // namespace drevlin
