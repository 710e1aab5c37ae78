/*
 * Turns failures into the text of message boxes and status lines, in either language. Each
 * function picks a wording from one table by id and language, then fills its named places. Reasons
 * for errors come from the shared error wording, and folder and log paths go through DisplayText
 * before they are put in. The summary of an incomplete scan takes the longest way: counts choose
 * its heading, entries are cut to a limit, and the list builder says how many were left out.
 * Nothing here keeps state between calls.
 */
#include "text/failure_texts.h"

#include <array>

#include "platform/display_text.h"
#include "scan/scan_session.h"
#include "text/catalog.h"
#include "text/error_texts.h"
#include "text/fill.h"

namespace drevlin {

namespace {

// The last id sets the size of the table: kMovesFailed is 11, so there are 12 rows. An id added
// after it would not be counted unless the array size below names the new last id.
enum class FailureId : std::uint8_t {
  kScanFailed,
  kScanFailedStatus,
  kLogFailed,
  kOpenFolderFailed,
  kMoreEntries,
  kMoreNotes,
  kFilesUnreadable,
  kFoldersUnreadable,
  kFilesAndFoldersUnreadable,
  kQuarantineFoldersSkipped,
  kQuarantineFailed,
  kMovesFailed,
};

// "{folder}", "{reason}", "{count}" and the like stand for the values.
constexpr std::array<TextRow<FailureId>, static_cast<std::size_t>(FailureId::kMovesFailed) + 1> kTexts{{
    {FailureId::kScanFailed, "无法扫描目录:\n{folder}\n\n原因: {reason}", "Cannot scan the folder:\n{folder}\n\nReason: {reason}"},
    {FailureId::kScanFailedStatus, "无法扫描：{reason}", "Cannot scan: {reason}"},
    {FailureId::kLogFailed, "无法写入扫描日志:\n{path}\n\n原因: {reason}",
     "Cannot write the scan log:\n{path}\n\nReason: {reason}"},
    {FailureId::kOpenFolderFailed, "无法打开文件夹:\n{folder}\n\n原因: {reason}",
     "Cannot open the folder:\n{folder}\n\nReason: {reason}"},
    {FailureId::kMoreEntries, "……另有 {count} 个", "... and {count} more"},
    {FailureId::kMoreNotes, "……另有 {count} 条", "... and {count} more"},
    {FailureId::kFilesUnreadable, "扫描不完整：{files} 个文件无法读取。",
     "The scan is incomplete: {files} file(s) could not be read."},
    {FailureId::kFoldersUnreadable, "扫描不完整：{folders} 个文件夹无法读取。",
     "The scan is incomplete: {folders} folder(s) could not be read."},
    {FailureId::kFilesAndFoldersUnreadable, "扫描不完整：{files} 个文件和 {folders} 个文件夹无法读取。",
     "The scan is incomplete: {files} file(s) and {folders} folder(s) could not be read."},
    {FailureId::kQuarantineFoldersSkipped, "已跳过 {count} 个隔离区文件夹（隔离区从不扫描）。",
     "Skipped {count} quarantine folder(s) (a quarantine is never scanned)."},
    {FailureId::kQuarantineFailed, "无法隔离：{error}", "Cannot quarantine: {error}"},
    {FailureId::kMovesFailed, "{count} 个文件未能隔离，仍在原处：\n",
     "{count} file(s) could not be quarantined and stay where they are:\n"},
}};
// An array given too few rows still compiles, with the rest value-initialized, so the table is
// checked while building and not when a text is first asked for.
static_assert(CompleteTable(kTexts));

std::string_view TextOf(FailureId id, Language language) { return RowOf(kTexts, id).In(language); }

}  // namespace

// The slots only view the strings made here. Those temporaries live until the whole call
// expression ends, by which time FillIn has copied them into its result.
std::string ScanFailedText(std::string_view folder, const Error& error, Language language) {
  return FillIn(TextOf(FailureId::kScanFailed, language),
                {{"folder", DisplayText(folder)}, {"reason", ReasonText(error, language)}});
}

std::string ScanFailedStatus(const Error& error, Language language) {
  return FillIn(TextOf(FailureId::kScanFailedStatus, language), {{"reason", ReasonText(error, language)}});
}

std::string LogFailedText(std::string_view logPath, const Error& error, Language language) {
  return FillIn(TextOf(FailureId::kLogFailed, language),
                {{"path", DisplayText(logPath)}, {"reason", ReasonText(error, language)}});
}

// Each entry starts with a line break, so the list can be appended directly to a heading; with no
// entries and a total of 0 it is empty.
std::string FailureList(const std::vector<FailureLine>& listed, std::size_t total, Language language) {
  std::string text;
  for (const FailureLine& line : listed) text += "\n" + line.path + "\n    " + line.reason;
  // Comparing first also keeps the unsigned subtraction from wrapping when the total is not
  // larger. With 8 listed of 11, the last line says 3 more.
  if (total > listed.size()) {
    text += "\n" + FillIn(TextOf(FailureId::kMoreEntries, language), {{"count", std::to_string(total - listed.size())}});
  }
  return text;
}

std::string MoreNotesText(std::size_t more, Language language) {
  return FillIn(TextOf(FailureId::kMoreNotes, language), {{"count", std::to_string(more)}});
}

std::string IncompleteScanText(const ScanSummary& summary, Language language, std::size_t maxListed) {
  const int files = summary.UnreadableFiles();
  const int folders = summary.UnreadableFolders();
  std::string heading;
  if (files > 0 || folders > 0) {
    // Reached only when at least one count is above zero, so a zero folder count means there are
    // files. For 3 files and 0 folders the files row is used, and the folders slot goes unused
    // because FillIn looks up only the names in the wording.
    const FailureId counts = folders == 0  ? FailureId::kFilesUnreadable
                             : files == 0 ? FailureId::kFoldersUnreadable
                                          : FailureId::kFilesAndFoldersUnreadable;
    heading = FillIn(TextOf(counts, language),
                     {{"files", std::to_string(files)}, {"folders", std::to_string(folders)}});
  }
  // Skipped quarantine folders are told apart from the unreadable counts, on their own line. The
  // line break is added only if a line stands before it.
  if (const int skipped = summary.SkippedFolders(); skipped > 0) {
    if (!heading.empty()) heading += "\n";
    heading += FillIn(TextOf(FailureId::kQuarantineFoldersSkipped, language), {{"count", std::to_string(skipped)}});
  }
  std::vector<FailureLine> listed;
  for (const UnreadableEntry& entry : summary.unreadable) {
    // Tested before adding, so a limit of 0 lists nothing, and no reason is composed for entries
    // past the limit.
    if (listed.size() == maxListed) break;
    listed.push_back({DisplayText(entry.path), ReasonText(entry.error, language)});
  }
  // The total is that of the whole summary, not of the shortened list: 20 unreadable entries with
  // a limit of 8 end in "12 more".
  return heading + "\n" + FailureList(listed, summary.unreadable.size(), language);
}

// The reason is already text and goes in as given; only the folder is passed through DisplayText.
std::string OpenFolderFailedText(std::string_view folder, std::string_view reason, Language language) {
  return FillIn(TextOf(FailureId::kOpenFolderFailed, language), {{"folder", DisplayText(folder)}, {"reason", reason}});
}

// Uses the whole error text, which already says what was being done to which path, so this row
// needs no place for a path.
std::string QuarantineFailedText(const Error& error, const RefusedOwner& refused, Language language) {
  return FillIn(TextOf(FailureId::kQuarantineFailed, language), {{"error", ErrorText(error, refused, language)}});
}

std::string FailedMovesHeading(int failed, Language language) {
  return FillIn(TextOf(FailureId::kMovesFailed, language), {{"count", std::to_string(failed)}});
}

}  // namespace drevlin
