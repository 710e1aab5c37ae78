/*
 * Turns error codes, typed errors and quarantine notes into the Chinese sentences a user reads.
 * Constant tables hold the wordings: one is searched by system error, the other two are indexed by
 * kind. ReasonText words a bare error code, and ErrorText, NoteText and the scan and log messages
 * build on it, adding the path, the operation or a note's values. Paths and stored names go
 * through DisplayText before they join a sentence. Nothing here keeps state, so the functions can
 * be called in any order.
 */
#include "dialog/failure_texts.h"

#include <array>
#include <utility>

#include "scan/json_fields.h"
#include "platform/display_text.h"
#include "platform/error_code.h"
#include "scan/scan_session.h"

namespace drevlin {

namespace {

// One row of the system error table. The code is a portable condition rather than a platform
// number, so one row serves each platform whose error category maps its own number to that
// condition.
struct Reason {
  std::errc code;
  std::string_view text;
};

// Every failure users meet gets its own words; what is not here is said as
// a system error, with the system's words in brackets after it.
constexpr std::array<Reason, 22> kReasons{{
    {std::errc::permission_denied, "没有权限"},
    {std::errc::operation_not_permitted, "没有权限"},
    // A sharing or lock violation on Windows, a busy file or a running
    // program's image on POSIX: another program holds it, which no right
    // of the user's would change.
    {std::errc::device_or_resource_busy, "文件正被其他程序使用"},
    {std::errc::text_file_busy, "文件正被其他程序使用"},
    {std::errc::read_only_file_system, "只读的文件系统"},
    {std::errc::no_space_on_device, "磁盘空间不足"},
    {std::errc::file_too_large, "文件过大"},
    {std::errc::is_a_directory, "已有同名的目录"},
    {std::errc::no_such_file_or_directory, "文件或目录不存在"},
    {std::errc::not_a_directory, "不是目录（是文件）"},
    {std::errc::too_many_files_open, "打开的文件过多"},
    {std::errc::too_many_files_open_in_system, "打开的文件过多"},
    {std::errc::filename_too_long, "路径过长"},
    {std::errc::file_exists, "已有同名的文件"},
    {std::errc::directory_not_empty, "目录不是空的"},
    {std::errc::cross_device_link, "不能跨磁盘移动"},
    {std::errc::too_many_symbolic_link_levels, "符号链接层数过多"},
    {std::errc::invalid_argument, "名称无效"},
    {std::errc::io_error, "读写错误（磁盘或网络故障）"},
    {std::errc::not_enough_memory, "内存不足"},
    {std::errc::no_such_device, "设备不存在或未就绪"},
    {std::errc::resource_unavailable_try_again, "资源暂时不可用"},
}};

// One wording per ErrorKind. Lookups go by position alone; the kind is stored beside the text so
// that the order check below can compare the two.
struct KindWording {
  ErrorKind kind;
  std::string_view text;  // "{path}" stands for the error's path
};

// In ErrorKind order; kSystem is said by the system's error.
constexpr std::array<KindWording, static_cast<std::size_t>(kLastErrorKind) + 1> kKindTexts{{
    {ErrorKind::kSystem, ""},
    {ErrorKind::kSymbolicLink, "这是一个符号链接：被评估的是它指向的文件，不经由链接移动"},
    {ErrorKind::kFolderOnPathIsLink, "路径上的某个文件夹是符号链接，不会跟随"},
    {ErrorKind::kNotRegularFile, "已不再是普通文件"},
    {ErrorKind::kNotTheRatedFile, "已不再是被评估的那个文件（被替换或大小已变）"},
    {ErrorKind::kChangedWhileCopying, "复制期间文件发生了变化"},
    {ErrorKind::kCopyMismatch, "副本读回后与原文件不一致"},
    {ErrorKind::kStoredFileChanged, "隔离的文件的大小或 SHA-256 与记录不符"},
    {ErrorKind::kDataNotOnDisk, "文件数据不在本磁盘上（云端占位文件），读取会下载它"},
    {ErrorKind::kCopyKept, "复制后无法删除原文件，且它已不再是被评估的那个文件，因此被评估文件的副本也保留在隔离区中：{path}"},
    {ErrorKind::kNoFileName, "路径中没有文件名"},
    {ErrorKind::kNoHomeFolder, "没有可存放隔离文件夹的主目录"},
    {ErrorKind::kNoQuarantineFolder, "隔离文件夹 {path} 不存在"},
    {ErrorKind::kNoManifest, "隔离区的记录文件 {path} 不存在，无法得知隔离文件夹中有什么"},
    {ErrorKind::kOwnedByOther,
     "{path} 属于其他用户，因此不使用：能改动它的人可以让恢复把文件放到任意位置。请将它移开，或改为只属于您自己"},
    {ErrorKind::kOpenToOthers,
     "其他用户可以写入 {path}，因此不使用：能改动它的人可以让恢复把文件放到任意位置。请将它移开，或改为只有您能写入"},
    {ErrorKind::kStoppedWhileBusy, "另一个 Drevlin 正在使用隔离文件夹 {path} 时已停止等待，未做任何改动"},
    {ErrorKind::kStopped, "未尝试：操作已被中止"},
    {ErrorKind::kManifestFailedEarlier, "未尝试：无法写入隔离区的记录文件"},
    {ErrorKind::kNotHeld, "隔离区中没有以此名存储的文件"},
    {ErrorKind::kStoredFileMissing, "隔离文件夹中找不到这个存储的文件"},
    {ErrorKind::kRestoredNotRecorded, "{path} 已恢复，但无法写入隔离区的记录文件，记录中仍列着它"},
    {ErrorKind::kReplacedDuringScan, "扫描期间已被移动或替换"},
    {ErrorKind::kManifestIsLink,
     "隔离区的记录文件 {path} 是一个符号链接，因此不使用：链接会把记录写进它指向的文件。请删除该链接，把记录文件本身放回原处（或将隔离文件夹移开）"},
    {ErrorKind::kManifestHasLinks,
     "隔离区的记录文件 {path} 另有硬链接，因此不使用：写入它的每一行也会写进那些文件。请将它移开，或在原处换成它的一份独立副本"},
    {ErrorKind::kQuarantinedNotRecorded, "已移入隔离区，存为 {path}，但无法写入隔离区的记录文件；下次运行时会补上记录"},
    {ErrorKind::kMovedMeanwhile, "已被另一次运行移走"},
    {ErrorKind::kRecordTooLong, "路径过长，超出隔离区记录文件每行 64 KiB 的上限，因此未移动"},
    {ErrorKind::kQuarantineFolder, "隔离区文件夹，已跳过"},
    {ErrorKind::kOriginalFolderChanged,
     "文件隔离前所在的文件夹 {path} 已不存在或已不是原来的文件夹（可能被移走，或被换成了链接），因此不会放回那里；"
     "请用“恢复到...”把文件放到您指定的目录"},
    {ErrorKind::kArchiveTooManyMembers, "压缩包限制：成员超过 10,000 个"},
    {ErrorKind::kArchiveTooLarge, "压缩包限制：解压后超过 400 MiB"},
    {ErrorKind::kArchiveRatio, "压缩包限制：某个超过 1 MiB 的成员解压后超过其压缩大小的 100 倍"},
    {ErrorKind::kArchiveTooDeep, "压缩包限制：嵌套超过 5 层"},
    {ErrorKind::kArchiveOverlap, "压缩包限制：成员的数据互相重叠"},
    {ErrorKind::kArchiveNestedTooLarge, "压缩包限制：大于 16 MiB 的内层压缩包未打开（{path}）"},
    {ErrorKind::kArchiveDamaged, "已损坏：未能读完"},
    {ErrorKind::kArchiveEncrypted, "已加密：成员未读取"},
}};

// One wording per NoteKind, found by position as above. NoteText offers all three values to each
// row, and a row names just those it needs.
struct NoteWording {
  NoteKind kind;
  std::string_view text;  // "{line}", "{stored}" and "{path}" stand for the note's values
};

// In NoteKind order.
constexpr std::array<NoteWording, static_cast<std::size_t>(kLastNoteKind) + 1> kNoteTexts{{
    {NoteKind::kLineCutShort, "隔离区记录 {path} 第 {line} 行不完整（没有行尾），已跳过并保持原样"},
    {NoteKind::kLineNotAnEntry, "隔离区记录 {path} 第 {line} 行不是有效的记录，已跳过并保持原样"},
    {NoteKind::kLineBadField, "隔离区记录 {path} 第 {line} 行缺少隔离文件的字段或字段有误，已跳过并保持原样"},
    {NoteKind::kLineStoredOutside, "隔离区记录 {path} 第 {line} 行指向隔离文件夹之外的文件 {stored}，已跳过并保持原样"},
    {NoteKind::kLineTakenTwice, "隔离区记录 {path} 第 {line} 行再次隔离了已有的文件 {stored}，已跳过并保持原样"},
    {NoteKind::kLineRestoreNotHeld, "隔离区记录 {path} 第 {line} 行恢复了记录中没有的文件 {stored}，已跳过并保持原样"},
    {NoteKind::kLineUnknownEvent, "隔离区记录 {path} 第 {line} 行含有未知的事件，已跳过并保持原样"},
    {NoteKind::kLineTooLong, "隔离区记录 {path} 第 {line} 行超过 64 KiB，比任何记录都长，未读取，已跳过并保持原样"},
    {NoteKind::kCutShortUnsettled, "隔离区记录第 {line} 行：一次中断的移动无法处理"},
    {NoteKind::kCutShortNotAFile, "隔离区记录第 {line} 行：一次中断的移动按未完成处理，因为隔离文件夹中的 {stored} 不是普通文件"},
    {NoteKind::kCutShortSecondCopy, "隔离区记录第 {line} 行：一次中断的移动留下了 {path} 的第二个副本 {stored}，无法删除"},
    {NoteKind::kCutShortUndone, "隔离区记录第 {line} 行：一次中断的移动已撤销，{path} 仍在原处"},
    {NoteKind::kCutShortStoredUnreadable, "隔离区记录第 {line} 行：一次中断的移动留下了 {stored}，无法处理"},
    {NoteKind::kCutShortNotRecorded, "隔离区记录第 {line} 行：一次中断的移动无法记录"},
    {NoteKind::kCutShortCompleted, "隔离区记录第 {line} 行：一次中断的移动已完成，{path} 已隔离为 {stored}"},
    {NoteKind::kTemporaryNotRemoved, "一次中断的移动留下的临时文件 {path} 无法删除"},
    {NoteKind::kStoredFileGone, "隔离区记录第 {line} 行：存储的文件 {stored}（来自 {path}）已不在隔离文件夹中"},
    {NoteKind::kLineDeleteNotHeld, "隔离区记录 {path} 第 {line} 行删除了记录中没有的文件 {stored}，已跳过并保持原样"},
    {NoteKind::kRestoreCompleted, "隔离区记录第 {line} 行：一次中断的恢复已完成，{stored} 已恢复为 {path}"},
    {NoteKind::kRestoreUndone, "隔离区记录第 {line} 行：一次中断的恢复已撤销，{stored} 仍在隔离区中"},
    {NoteKind::kRestoreFolderGone,
     "隔离区记录第 {line} 行：一次中断的恢复无法核对，因为 {path} 所在的文件夹已不存在或已不是原来的文件夹；{stored} 保持原样"},
    {NoteKind::kDeleteCompleted, "隔离区记录第 {line} 行：一次中断的永久删除已完成，{stored} 已删除"},
}};

// Lookups use the kind's number as the index, so a row out of place would give one failure the
// words of another. Checking at compile time stops such a table from being built.
template <typename Row, std::size_t N>
constexpr bool InKindOrder(const std::array<Row, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    // This also catches a forgotten row. The array's size comes from the last kind, so a missing
    // row leaves a zero-filled one at the end, whose kind 0 does not equal its index. A row too
    // many does not compile at all.
    if (static_cast<std::size_t>(rows[i].kind) != i) return false;
  }
  return true;
}
static_assert(InKindOrder(kKindTexts), "kKindTexts rows must stand in ErrorKind order");
static_assert(InKindOrder(kNoteTexts), "kNoteTexts rows must stand in NoteKind order");

// What was being done, as "无法<verb>" says it.
std::string_view OperationVerb(Operation operation) {
  // There is no default, so a compiler can warn when an Operation is added without a verb. kNone
  // leaves the switch and returns an empty view; ErrorText handles it before asking for a verb.
  switch (operation) {
    case Operation::kNone: break;
    case Operation::kOpen: return "打开";
    case Operation::kList: return "列出";
    case Operation::kRead: return "读取";
    case Operation::kWrite: return "写入";
    case Operation::kCreate: return "创建";
    case Operation::kMove: return "移动";
    case Operation::kCopy: return "复制";
    case Operation::kRemove: return "删除";
    case Operation::kLock: return "锁定";
    case Operation::kRestore: return "恢复";
  }
  return {};
}

// The system's words, never an empty line.
std::string SystemWords(const std::error_code& error) {
  // A category may have no message for a code; the number then stands in, so value 5 reads "错误 5".
  std::string words = error.message();
  return words.empty() ? "错误 " + std::to_string(error.value()) : words;
}

}  // namespace

// Tries three sources in turn: the table of known failures, the wording of a typed kind, and last
// the system's own message. The table comes first, so a code that matches a row there never
// reaches the other two.
std::string ReasonText(const std::error_code& error) {
  for (const Reason& reason : kReasons) {
    // Comparing with std::errc asks the error's category whether the two are equivalent; it does
    // not compare raw numbers. The first matching row wins.
    if (error == reason.code) return std::string(reason.text) + " (" + SystemWords(error) + ")";
  }
  // The platform's own codes (a cloud placeholder the walk did not read)
  // have no system words: their kind says it.
  if (const Error typed = ErrorOf(error); typed.kind != ErrorKind::kSystem) {
    return std::string(ErrorKindText(typed.kind));
  }
  // The system's words may be English: they only follow, in brackets.
  if (error.message().empty()) return "系统错误 " + std::to_string(error.value());
  return "系统错误 (" + error.message() + ")";
}

// The wording comes back raw, with "{path}" still in it for the caller to fill. The view points
// into a constant table and stays valid. at() throws std::out_of_range for a value past the last
// kind.
std::string_view ErrorKindText(ErrorKind kind) { return kKindTexts.at(static_cast<std::size_t>(kind)).text; }

// Raw like ErrorKindText: the placeholders are still unfilled, and a value past the last kind
// throws.
std::string_view NoteKindText(NoteKind kind) { return kNoteTexts.at(static_cast<std::size_t>(kind)).text; }

// Builds the reason first, then puts the operation and path in front. A system error for
// permission_denied while moving /a/b reads "无法移动 /a/b：没有权限 (...)"; with Operation::kNone it
// starts at "/a/b：".
std::string ErrorText(const Error& error) {
  const std::string_view wording = ErrorKindText(error.kind);
  std::string text;
  if (error.kind == ErrorKind::kSystem) {
    text = ReasonText(error.system);
  } else {
    // Error wordings have no "{line}" or "{stored}", so 0 and an empty text fill those arguments.
    text = FilledWording(wording, 0, {}, DisplayText(error.path));
    // A typed error may also carry the system error behind it, which follows in brackets.
    if (error.system) text += " (" + SystemWords(error.system) + ")";
    // The wording names the path where it has its place.
    if (wording.find("{path}") != std::string_view::npos) return text;
  }
  // Reached by system errors and by wordings without "{path}". With no path to name, the operation
  // is left out too and the reason stands alone.
  if (error.path.empty()) return text;
  const std::string path = DisplayText(error.path);
  if (error.operation == Operation::kNone) return path + "：" + text;
  return "无法" + std::string(OperationVerb(error.operation)) + " " + path + "：" + text;
}

std::string ErrorText(const Error& error, const RefusedOwner& refused) {
  std::string text = ErrorText(error);
  // Owner and mode explain just these two refusals. Other kinds return unchanged, so a caller may
  // use this overload without checking the kind first.
  if (!error.Is(ErrorKind::kOwnedByOther) && !error.Is(ErrorKind::kOpenToOthers)) return text;
  text += "（所有者 " + DisplayText(refused.owner);
  // A mode of 0 adds no permissions clause; the owner is still named.
  if (refused.mode != 0) text += "，权限 " + OctalMode(refused.mode);
  return text + "）";
}

std::string NoteText(const QuarantineNote& note) {
  std::string text =
      FilledWording(NoteKindText(note.kind), note.line, DisplayText(note.stored), DisplayText(note.path));
  // An error code of zero tests false, so a note without a system error ends with its own wording.
  if (note.system) text += "：" + ReasonText(note.system);
  return text;
}

std::string ScanFailedText(std::string_view folder, const std::error_code& error) {
  return "无法扫描目录:\n" + DisplayText(folder) + "\n\n原因: " + ReasonText(error);
}

// The one-line form of ScanFailedText: the same reason, without the folder or line breaks.
std::string ScanFailedStatus(const std::error_code& error) { return "无法扫描：" + ReasonText(error); }

std::string LogFailedText(std::string_view logPath, const std::error_code& error) {
  return "无法写入扫描日志:\n" + DisplayText(logPath) + "\n\n原因: " + ReasonText(error);
}

// Each entry starts with a line break, so the result can follow a heading directly, and an empty
// list with a total of 0 gives an empty text. Paths are inserted as they come: the caller must
// already have made them fit for display.
std::string FailureList(const std::vector<FailureLine>& listed, std::size_t total) {
  std::string text;
  for (const FailureLine& line : listed) text += "\n" + line.path + "\n    " + line.reason;
  // With 10 listed out of 25, this adds "……另有 15 个". Comparing before subtracting keeps the
  // unsigned difference from wrapping round when total is the smaller.
  if (total > listed.size()) text += "\n……另有 " + std::to_string(total - listed.size()) + " 个";
  return text;
}

// Joins a heading with the first maxListed unreadable entries. Two files and one folder give "2
// 个文件和 1 个文件夹"; when either count is zero, its part and the "和" are left out.
std::string IncompleteScanText(const ScanSummary& summary, std::size_t maxListed) {
  const int files = summary.UnreadableFiles();
  const int folders = summary.UnreadableFolders();
  std::string counts;
  if (files > 0) counts = std::to_string(files) + " 个文件";
  if (files > 0 && folders > 0) counts += "和 ";
  if (folders > 0) counts += std::to_string(folders) + " 个文件夹";
  std::vector<FailureLine> listed;
  for (const UnreadableEntry& entry : summary.unreadable) {
    // Tested before adding, so a maxListed of 0 lists nothing and leaves the entries to the
    // closing count.
    if (listed.size() == maxListed) break;
    listed.push_back({DisplayText(entry.path), ReasonText(entry.error)});
  }
  std::string heading;
  if (files > 0 || folders > 0) heading = "扫描不完整：" + counts + "无法读取。";
  // Skipped quarantine folders get a sentence of their own. If they are all there is to report,
  // the heading does not call the scan incomplete.
  if (const int skipped = summary.SkippedFolders(); skipped > 0) {
    if (!heading.empty()) heading += "\n";
    heading += "已跳过 " + std::to_string(skipped) + " 个隔离区文件夹（隔离区从不扫描）。";
  }
  // The list begins with its own line break, so this one leaves a blank line under the heading.
  // The total is the full number of entries, not the number listed, so that FailureList can say
  // how many were left out.
  return heading + "\n" + FailureList(listed, summary.unreadable.size());
}

// The reason arrives as finished words rather than an error code, so it is inserted as it is.
std::string OpenFolderFailedText(std::string_view folder, std::string_view reason) {
  return "无法打开文件夹:\n" + DisplayText(folder) + "\n\n原因: " + std::string(reason);
}

}  // namespace drevlin
