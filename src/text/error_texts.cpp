/*
 * Composes the Chinese or English sentence for an error or a quarantine note from constant tables
 * of wordings whose named places are filled at run time. ErrorText takes its reason from
 * ReasonText, which fills the kind's row or, for a plain system error, has SystemReason word the
 * error code; it then adds verb and path unless the wording already names the path. NoteText fills
 * a note's row in the same manner and borrows ReasonText for the error a note may carry. The
 * tables are read by enum value, so their row order matters, and the static_asserts turn an
 * incomplete table into a build error. There is no mutable state, so the calls need no set-up and
 * no order.
 */
#include "text/error_texts.h"

#include <array>
#include <system_error>

#include "platform/display_text.h"
#include "scan/json_fields.h"
#include "text/catalog.h"
#include "text/fill.h"

namespace drevlin {

namespace {

// In ErrorKind order. kSystem's row names a system error of no known kind.
constexpr std::array<TextRow<ErrorKind>, static_cast<std::size_t>(kLastErrorKind) + 1> kKindTexts{{
    {ErrorKind::kSystem, "系统错误", "system error"},
    {ErrorKind::kSymbolicLink, "这是一个符号链接：被评估的是它指向的文件，不经由链接移动",
     "it is a symbolic link: the file that was rated is what it points to, and that is not moved through a link"},
    {ErrorKind::kFolderOnPathIsLink, "路径上的某个文件夹是符号链接，不会跟随",
     "a folder on its path is a symbolic link, which is not followed"},
    {ErrorKind::kNotRegularFile, "已不再是普通文件", "it is no longer a regular file"},
    {ErrorKind::kNotTheRatedFile, "已不再是被评估的那个文件（被替换或大小已变）", "it is no longer the file that was rated"},
    {ErrorKind::kChangedWhileCopying, "复制期间文件发生了变化", "it changed while it was being copied"},
    {ErrorKind::kCopyMismatch, "副本读回后与原文件不一致", "the copy did not read back as the original"},
    {ErrorKind::kStoredFileChanged, "隔离的文件的大小或 SHA-256 与记录不符",
     "the stored file's size or SHA-256 differs from the record"},
    {ErrorKind::kDataNotOnDisk, "文件数据不在本磁盘上（云端占位文件），读取会下载它",
     "its data is not on this disk (a cloud placeholder), and reading it would download it"},
    {ErrorKind::kCopyKept,
     "复制后无法删除原文件，且它已不再是被评估的那个文件，因此被评估文件的副本也保留在隔离区中：{path}",
     "it could not be removed after it was copied and is no longer the file that was rated, so the copy of the rated "
     "file is kept in the quarantine too (as {path})"},
    {ErrorKind::kNoFileName, "路径中没有文件名", "the path names no file"},
    {ErrorKind::kNoHomeFolder, "没有可存放隔离文件夹的主目录",
     "there is no home folder to hold the quarantine folder (HOME is not set and the user has no password entry)"},
    {ErrorKind::kNoQuarantineFolder, "隔离文件夹 {path} 不存在", "there is no quarantine folder {path}"},
    {ErrorKind::kNoManifest, "隔离区的记录文件 {path} 不存在，无法得知隔离文件夹中有什么",
     "the quarantine manifest {path} is missing, so nothing is known of what the folder holds"},
    {ErrorKind::kOwnedByOther,
     "{path} 属于其他用户，因此不使用：能改动它的人可以让恢复把文件放到任意位置。请将它移开，或改为只属于您自己",
     "{path} belongs to another user: it is not used, since whoever else can change it could make a restore put "
     "files where they choose; move it aside, or make it yours alone"},
    {ErrorKind::kOpenToOthers,
     "其他用户可以写入 {path}，因此不使用：能改动它的人可以让恢复把文件放到任意位置。请将它移开，或改为只有您能写入",
     "others may write to {path}: it is not used, since whoever else can change it could make a restore put files "
     "where they choose; move it aside, or make it yours alone"},
    {ErrorKind::kStoppedWhileBusy, "另一个 Drevlin 正在使用隔离文件夹 {path} 时已停止等待，未做任何改动",
     "stopped while another Drevlin was using the quarantine folder {path}: nothing was done"},
    {ErrorKind::kStopped, "未尝试：操作已被中止", "not tried: it was interrupted"},
    {ErrorKind::kManifestFailedEarlier, "未尝试：无法写入隔离区的记录文件",
     "not tried: the quarantine manifest could not be written"},
    {ErrorKind::kNotHeld, "隔离区中没有以此名存储的文件", "the quarantine holds no file stored as this name"},
    {ErrorKind::kStoredFileMissing, "隔离文件夹中找不到这个存储的文件", "the stored file is not in the quarantine folder"},
    {ErrorKind::kRestoredNotRecorded, "{path} 已恢复，但无法写入隔离区的记录文件，记录中仍列着它",
     "{path} is back, but the quarantine manifest could not record it and still lists it"},
    {ErrorKind::kReplacedDuringScan, "扫描期间已被移动或替换", "moved or replaced during the scan"},
    {ErrorKind::kManifestIsLink,
     "隔离区的记录文件 {path} 是一个符号链接，因此不使用：链接会把记录写进它指向的文件。请删除该链接，把记录文件本身放回原处（或将隔离文件夹移开）",
     "the quarantine manifest {path} is a symbolic link: it is not used, since a link would send the journal into "
     "whatever file it points to; remove the link and put the manifest itself there (or move the folder aside)"},
    {ErrorKind::kManifestHasLinks,
     "隔离区的记录文件 {path} 另有硬链接，因此不使用：写入它的每一行也会写进那些文件。请将它移开，或在原处换成它的一份独立副本",
     "the quarantine manifest {path} has other hard links: it is not used, since every line written to it would "
     "land in those other files too; move it aside, or copy it to a file of its own in its place"},
    {ErrorKind::kQuarantinedNotRecorded, "已移入隔离区，存为 {path}，但无法写入隔离区的记录文件；下次运行时会补上记录",
     "it is held in the quarantine as {path}, but the quarantine manifest could not record it; the next run "
     "records it"},
    {ErrorKind::kMovedMeanwhile, "已被另一次运行移走", "moved meanwhile by another run"},
    {ErrorKind::kRecordTooLong, "路径过长，超出隔离区记录文件每行 64 KiB 的上限，因此未移动",
     "its path is too long for the quarantine manifest (a line is at most 64 KiB), so it is not moved"},
    {ErrorKind::kQuarantineFolder, "隔离区文件夹，已跳过", "skipped: a quarantine folder"},
    {ErrorKind::kOriginalFolderChanged,
     "文件隔离前所在的文件夹 {path} 已不存在或已不是原来的文件夹（可能被移走，或被换成了链接），因此不会放回那里；"
     "请用“恢复到...”把文件放到您指定的目录",
     "the folder it was quarantined from, {path}, is gone or is no longer that folder (it may have been moved, or "
     "replaced by a link), so nothing is put there; restore it into a folder you name (--restore-to DIR, or "
     "Restore to... in the window)"},
    {ErrorKind::kWatchLimitReached,
     "已达到系统可监视文件夹数的上限，{path} 及其后新建的文件夹不会被监视；请调高 "
     "/proc/sys/fs/inotify/max_user_watches（可用 sysctl 设置）",
     "the system's limit on watched folders is reached, so {path} and folders made after it are not watched; raise "
     "/proc/sys/fs/inotify/max_user_watches (for example: sudo sysctl fs.inotify.max_user_watches=524288)"},
    {ErrorKind::kTooSmallToRead, "文件太小，未读取", "it is too small to be read"},
    {ErrorKind::kTooLargeToRead, "文件太大，未读取", "it is too large to be read"},
    {ErrorKind::kArchiveTooManyMembers, "压缩包限制：成员超过 {limit} 个", "archive limit: more than {limit} members"},
    {ErrorKind::kArchiveTooLarge, "压缩包限制：解压后超过 {limit}", "archive limit: more than {limit} decompressed"},
    {ErrorKind::kArchiveRatio, "压缩包限制：某个超过 1 MiB 的成员解压后超过其压缩大小的 {limit} 倍",
     "archive limit: a member past 1 MiB decompresses to more than {limit} times its size"},
    {ErrorKind::kArchiveTooDeep, "压缩包限制：嵌套超过 {limit} 层", "archive limit: archives nested more than {limit} deep"},
    {ErrorKind::kArchiveOverlap, "压缩包限制：成员的数据互相重叠", "archive limit: members whose data overlap"},
    {ErrorKind::kArchiveNestedTooLarge, "压缩包限制：大于 {limit} 的内层压缩包未打开",
     "archive limit: a nested archive larger than {limit} is not opened"},
    {ErrorKind::kArchiveDamaged, "已损坏或不完整", "damaged or cut short"},
    {ErrorKind::kArchiveEncrypted, "已加密：成员未读取", "encrypted: members not read"},
    {ErrorKind::kMemberNotFound, "它不是压缩包，或其中没有这个名字的可执行文件成员",
     "it is no archive, or holds no executable member of that name"},
    {ErrorKind::kListOwnedByOther,
     "{path} 属于其他用户，因此不使用：能改动它的人可以决定扫描对哪些文件保持沉默。请将它移开，或改为只属于您自己",
     "{path} belongs to another user: it is not used, since whoever else can change it could decide which files a "
     "scan keeps quiet about; move it aside, or make it yours alone"},
    {ErrorKind::kListOpenToOthers,
     "其他用户可以写入 {path}，因此不使用：能改动它的人可以决定扫描对哪些文件保持沉默。请改为只有您能写入",
     "others may write to {path}: it is not used, since whoever else can change it could decide which files a scan "
     "keeps quiet about; make it writable by you alone"},
    {ErrorKind::kListIsLink,
     "{path} 是一个符号链接，不会跟随：能改变其指向的人可以决定扫描对哪些文件保持沉默。请在原处放上文件或文件夹本身",
     "{path} is a symbolic link, which is not followed: whoever can change where it points could decide which files "
     "a scan keeps quiet about; put the file or folder itself there"},
    {ErrorKind::kListHasLinks, "{path} 另有硬链接，因此不使用：它可能经由别处的名称被改动。请在原处换成它的一份独立副本",
     "{path} has other hard links: it is not used, since it could be changed through a name elsewhere; copy it to a "
     "file of its own in its place"},
    {ErrorKind::kListNotAFile, "{path} 不是普通文件，因此不读取", "{path} is not a regular file, so it is not read"},
    {ErrorKind::kListLineTooLong, "{path} 中有一行超过 16 KiB，重写列表会丢失这一行，因此不改动；请缩短或删除该行",
     "{path} holds a line longer than 16 KiB, which writing the list back would lose, so it is not changed; shorten "
     "or remove that line"},
    {ErrorKind::kNotOnAllowList, "标记为安全的文件中没有这个 SHA-256", "no file marked safe has this SHA-256"},
}};

// In NoteKind order; "{line}", "{stored}" and "{path}" stand for the note's values.
constexpr std::array<TextRow<NoteKind>, static_cast<std::size_t>(kLastNoteKind) + 1> kNoteTexts{{
    {NoteKind::kLineCutShort, "隔离区记录 {path} 第 {line} 行不完整（没有行尾），已跳过并保持原样",
     "the quarantine manifest {path}: line {line} is cut short (no line end); it is skipped and left as it is"},
    {NoteKind::kLineNotAnEntry, "隔离区记录 {path} 第 {line} 行不是有效的记录，已跳过并保持原样",
     "the quarantine manifest {path}: line {line} is not a manifest entry; it is skipped and left as it is"},
    {NoteKind::kLineBadField, "隔离区记录 {path} 第 {line} 行缺少隔离文件的字段或字段有误，已跳过并保持原样",
     "the quarantine manifest {path}: line {line} lacks a field of a quarantined file or has a wrong one; it is "
     "skipped and left as it is"},
    {NoteKind::kLineStoredOutside, "隔离区记录 {path} 第 {line} 行指向隔离文件夹之外的文件 {stored}，已跳过并保持原样",
     "the quarantine manifest {path}: line {line} names a stored file outside the quarantine folder ({stored}); it "
     "is skipped and left as it is"},
    {NoteKind::kLineTakenTwice, "隔离区记录 {path} 第 {line} 行再次隔离了已有的文件 {stored}，已跳过并保持原样",
     "the quarantine manifest {path}: line {line} quarantines again a file the manifest already holds ({stored}); "
     "it is skipped and left as it is"},
    {NoteKind::kLineRestoreNotHeld, "隔离区记录 {path} 第 {line} 行恢复了记录中没有的文件 {stored}，已跳过并保持原样",
     "the quarantine manifest {path}: line {line} is a restore of a file the manifest does not hold ({stored}); it "
     "is skipped and left as it is"},
    {NoteKind::kLineUnknownEvent, "隔离区记录 {path} 第 {line} 行含有未知的事件，已跳过并保持原样",
     "the quarantine manifest {path}: line {line} has an unknown event; it is skipped and left as it is"},
    {NoteKind::kLineTooLong, "隔离区记录 {path} 第 {line} 行超过 64 KiB，比任何记录都长，未读取，已跳过并保持原样",
     "the quarantine manifest {path}: line {line} is longer than 64 KiB, more than any record; it is skipped unread "
     "and left as it is"},
    {NoteKind::kCutShortUnsettled, "隔离区记录第 {line} 行：一次中断的移动无法处理",
     "line {line} of the quarantine manifest: a move cut short cannot be settled"},
    {NoteKind::kCutShortNotAFile, "隔离区记录第 {line} 行：一次中断的移动按未完成处理，因为隔离文件夹中的 {stored} 不是普通文件",
     "line {line} of the quarantine manifest: a move cut short is settled as not done, since {stored} in the "
     "quarantine folder is not a regular file"},
    {NoteKind::kCutShortSecondCopy, "隔离区记录第 {line} 行：一次中断的移动留下了 {path} 的第二个副本 {stored}，无法删除",
     "line {line} of the quarantine manifest: a move cut short left a second copy of {path} as {stored}, which "
     "could not be removed"},
    {NoteKind::kCutShortUndone, "隔离区记录第 {line} 行：一次中断的移动已撤销，{path} 仍在原处",
     "line {line} of the quarantine manifest: a move cut short was undone: {path} stays where it was"},
    {NoteKind::kCutShortStoredUnreadable, "隔离区记录第 {line} 行：一次中断的移动留下了 {stored}，无法处理",
     "line {line} of the quarantine manifest: a move cut short left {stored}, which cannot be settled"},
    {NoteKind::kCutShortNotRecorded, "隔离区记录第 {line} 行：一次中断的移动无法记录",
     "line {line} of the quarantine manifest: a move cut short cannot be recorded"},
    {NoteKind::kCutShortCompleted, "隔离区记录第 {line} 行：一次中断的移动已完成，{path} 已隔离为 {stored}",
     "line {line} of the quarantine manifest: a move cut short was completed: {path} is held as {stored}"},
    {NoteKind::kTemporaryNotRemoved, "一次中断的移动留下的临时文件 {path} 无法删除",
     "a temporary file an interrupted move left, {path}, could not be removed"},
    {NoteKind::kStoredFileGone, "隔离区记录第 {line} 行：存储的文件 {stored}（来自 {path}）已不在隔离文件夹中",
     "line {line} of the quarantine manifest: the stored file {stored} (from {path}) is gone from the quarantine "
     "folder"},
    {NoteKind::kLineDeleteNotHeld, "隔离区记录 {path} 第 {line} 行删除了记录中没有的文件 {stored}，已跳过并保持原样",
     "the quarantine manifest {path}: line {line} deletes a file the manifest does not hold ({stored}); it is "
     "skipped and left as it is"},
    {NoteKind::kRestoreCompleted, "隔离区记录第 {line} 行：一次中断的恢复已完成，{stored} 已恢复为 {path}",
     "line {line} of the quarantine manifest: a restore cut short was completed: {stored} is back as {path}"},
    {NoteKind::kRestoreUndone, "隔离区记录第 {line} 行：一次中断的恢复已撤销，{stored} 仍在隔离区中",
     "line {line} of the quarantine manifest: a restore cut short was undone: {stored} stays in the quarantine"},
    {NoteKind::kRestoreFolderGone,
     "隔离区记录第 {line} 行：一次中断的恢复无法核对，因为 {path} 所在的文件夹已不存在或已不是原来的文件夹；{stored} 保持原样",
     "line {line} of the quarantine manifest: a restore cut short cannot be checked, since the folder of {path} is "
     "gone or is another folder now; {stored} stays as it is"},
    {NoteKind::kDeleteCompleted, "隔离区记录第 {line} 行：一次中断的永久删除已完成，{stored} 已删除",
     "line {line} of the quarantine manifest: a delete cut short was completed: {stored} is deleted"},
}};

// What was being done, as "cannot <verb>" and "无法<verb>" say it. kNone's
// row is never shown: an error of no operation is said as "<path>: <reason>".
constexpr std::array<TextRow<Operation>, static_cast<std::size_t>(Operation::kRestore) + 1> kVerbs{{
    {Operation::kNone, "处理", "use"},
    {Operation::kOpen, "打开", "open"},
    {Operation::kList, "列出", "list"},
    {Operation::kRead, "读取", "read"},
    {Operation::kWrite, "写入", "write"},
    {Operation::kCreate, "创建", "create"},
    {Operation::kMove, "移动", "move"},
    {Operation::kCopy, "复制", "copy"},
    {Operation::kRemove, "删除", "remove"},
    {Operation::kLock, "锁定", "lock"},
    {Operation::kRestore, "恢复", "restore"},
}};

// How the pieces of an error are put together in each language.
enum class Piece : std::uint8_t {
  kCannot,          // what was being done to which path, then why
  kAtPath,          // the path, then why (no operation)
  kWithWords,       // our own reason, then the system's words
  // Also reached in English for an error that kReasons lists with an empty English wording, since
  // SystemReason then falls back to the system's words alone.
  kUnlistedSystem,  // a system error we have no words of our own for
  kWordlessSystem,  // a system error whose system gives no words
  // Has its own row because it lands in brackets behind our reason: the Chinese says "错误 5" there,
  // without repeating the "系统错误" that kWordlessSystem starts with.
  kWordlessWords,   // the same, where the system's words would follow ours
  kOwner,           // who owns a quarantine folder refused
  kOwnerMode,       // the same with its mode
  kNoteReason,      // a note, then the system's reason
};

// The rows stand in Piece order, and the size is taken from kNoteReason, so a piece added after
// that one has to replace it here. The punctuation belongs to each language: Chinese uses
// full-width colons and brackets. The English owner pieces begin with a space because they are
// appended straight to a finished sentence, where the full-width bracket needs none.
constexpr std::array<TextRow<Piece>, static_cast<std::size_t>(Piece::kNoteReason) + 1> kPieces{{
    {Piece::kCannot, "无法{verb} {path}：{reason}", "cannot {verb} {path}: {reason}"},
    {Piece::kAtPath, "{path}：{reason}", "{path}: {reason}"},
    {Piece::kWithWords, "{reason} ({words})", "{reason} ({words})"},
    // The system's words are English: in Chinese they only follow.
    {Piece::kUnlistedSystem, "系统错误 ({words})", "{words}"},
    {Piece::kWordlessSystem, "系统错误 {number}", "error {number}"},
    {Piece::kWordlessWords, "错误 {number}", "error {number}"},
    {Piece::kOwner, "（所有者 {owner}）", " (owner {owner})"},
    {Piece::kOwnerMode, "（所有者 {owner}，权限 {mode}）", " (owner {owner}, mode {mode})"},
    {Piece::kNoteReason, "{note}：{reason}", "{note}: {reason}"},
}};

// A system error people meet, in our own words. In English an empty
// wording leaves it to the system's words, which already say it; ours come
// first only where those mislead (a file another program holds open is
// "Device or resource busy").
struct Reason {
  // Matched through Error::Is in table order, and the first row that fits decides, so two rows for
  // the same condition would leave the second one unread.
  std::errc code;
  // Must not be empty, which EveryReasonInChinese enforces. The system's own words still follow it
  // in brackets.
  std::string_view chinese;
  // Empty is a meaningful value here: SystemReason takes it as the order to show the system's
  // message with nothing in front.
  std::string_view english;
};

// The count is written by hand. A row too many does not compile; a row too few leaves a
// value-initialized Reason at the end, whose empty Chinese wording makes the EveryReasonInChinese
// assertion fail. Change the number together with the rows.
constexpr std::array<Reason, 22> kReasons{{
    {std::errc::permission_denied, "没有权限", ""},
    {std::errc::operation_not_permitted, "没有权限", ""},
    // A sharing or lock violation on Windows, a busy file or a running
    // program's image on POSIX: another program holds it, which no right
    // of the user's would change.
    {std::errc::device_or_resource_busy, "文件正被其他程序使用", "the file is in use by another program"},
    {std::errc::text_file_busy, "文件正被其他程序使用", "the file is in use by another program"},
    {std::errc::read_only_file_system, "只读的文件系统", ""},
    {std::errc::no_space_on_device, "磁盘空间不足", ""},
    {std::errc::file_too_large, "文件过大", ""},
    {std::errc::is_a_directory, "已有同名的目录", ""},
    {std::errc::no_such_file_or_directory, "文件或目录不存在", ""},
    {std::errc::not_a_directory, "不是目录（是文件）", "not a folder (it is a file)"},
    {std::errc::too_many_files_open, "打开的文件过多", ""},
    {std::errc::too_many_files_open_in_system, "打开的文件过多", ""},
    {std::errc::filename_too_long, "路径过长", ""},
    {std::errc::file_exists, "已有同名的文件", ""},
    {std::errc::directory_not_empty, "目录不是空的", ""},
    {std::errc::cross_device_link, "不能跨磁盘移动", ""},
    {std::errc::too_many_symbolic_link_levels, "符号链接层数过多", ""},
    {std::errc::invalid_argument, "名称无效", ""},
    {std::errc::io_error, "读写错误（磁盘或网络故障）", ""},
    {std::errc::not_enough_memory, "内存不足", ""},
    {std::errc::no_such_device, "设备不存在或未就绪", ""},
    {std::errc::resource_unavailable_try_again, "资源暂时不可用", ""},
}};

// Runs at compile time only. It looks at the Chinese wording alone, because an empty English one
// is allowed and an empty Chinese one would send SystemReason to its generic "系统错误" text for an
// error the table does list.
constexpr bool EveryReasonInChinese() {
  for (const Reason& reason : kReasons) {
    if (reason.chinese.empty()) return false;
  }
  return true;
}

// A plain substring search, with the braces included in `slot`, so only the exact spelling
// "{path}" counts. It is constexpr because the check below uses it at compile time, while
// ErrorText uses it on the chosen wording at run time.
constexpr bool Names(std::string_view wording, std::string_view slot) {
  return wording.find(slot) != std::string_view::npos;
}

// The composer leaves the path out of "cannot <verb> <path>" when the
// kind's wording names it: both languages must agree on that.
constexpr bool BothNameThePathAlike() {
  // kCopyKept passes because both wordings hold "{path}", kNoFileName because neither does. Only
  // this place is compared, as it is the only one ErrorText branches on. A mismatch would give one
  // language the bare reason and the other "cannot <verb> <path>" in front of it.
  for (const auto& row : kKindTexts) {
    if (Names(row.chinese, "{path}") != Names(row.english, "{path}")) return false;
  }
  return true;
}

// ErrorKindText and NoteKindText turn the enum value straight into an index and do not compare the
// row's own kind, so a row out of order would show another kind's wording. These checks are what
// makes that indexing valid.
static_assert(CompleteTable(kKindTexts), "every ErrorKind needs its row, in order, in both languages");
static_assert(CompleteTable(kNoteTexts), "every NoteKind needs its row, in order, in both languages");
static_assert(CompleteTable(kVerbs), "every Operation needs its verb in both languages");
static_assert(CompleteTable(kPieces));
static_assert(EveryReasonInChinese());
static_assert(BothNameThePathAlike());

// The wording comes back with its places still unfilled; each caller passes it to FillIn with the
// values that piece names.
std::string_view PieceOf(Piece piece, Language language) { return RowOf(kPieces, piece).In(language); }

// The system's words for its error, never an empty line.
std::string SystemWords(const Error& error, Language language) {
  // The message comes from the error code's category and may be empty. The fallback then gives the
  // number, so an error of value 1234 without a message reads "error 1234" or "错误 1234", and the
  // brackets that kWithWords puts around it are not left empty.
  std::string words = error.system.message();
  if (!words.empty()) return words;
  // The slot only views the string made by std::to_string. That temporary lives until the end of
  // the full expression, and FillIn returns a string of its own, so the view is not used after its
  // text is gone. The other calls that build values in place rely on the same rule.
  return FillIn(PieceOf(Piece::kWordlessWords, language), {{"number", std::to_string(error.system.value())}});
}

// A system error in words: ours where the table has them, then the system's.
std::string SystemReason(const Error& error, Language language) {
  // A linear search that ends at the first matching row. It either returns our wording with the
  // system's words or leaves the loop for the two generic forms below, which also serve errors the
  // table does not list.
  for (const Reason& reason : kReasons) {
    if (!error.Is(reason.code)) continue;
    // English is the case tested for; any other language value gets the Chinese wording.
    const std::string_view own = language == Language::kEnglish ? reason.english : reason.chinese;
    // The row has matched, so searching on would be pointless: break goes to the system's words.
    // Only English gets here, since each Chinese wording is known at compile time to be non-empty.
    // A permission_denied error thus reads as the bare system message in English.
    if (own.empty()) break;
    // For device_or_resource_busy with the system message "Device or resource busy" this gives
    // "the file is in use by another program (Device or resource busy)", and in Chinese
    // "文件正被其他程序使用 (Device or resource busy)".
    return FillIn(PieceOf(Piece::kWithWords, language), {{"reason", own}, {"words", SystemWords(error, language)}});
  }
  // Tests the message itself instead of calling SystemWords, whose fallback would nest one generic
  // phrase in another: "系统错误 (错误 5)" where "系统错误 5" is meant.
  if (error.system.message().empty()) {
    return FillIn(PieceOf(Piece::kWordlessSystem, language), {{"number", std::to_string(error.system.value())}});
  }
  return FillIn(PieceOf(Piece::kUnlistedSystem, language), {{"words", error.system.message()}});
}

// The figure of a limit passed as its words say it: bytes in MiB (or
// KiB, or bytes, when they are not whole MiB), counts with a thousands
// separator ("10,000").
std::string LimitText(const Error& error) {
  // These two kinds carry a size in bytes; the limit of the other kinds is treated as a bare
  // count. ReasonText calls this for each kind but kSystem, and where the wording has no "{limit}"
  // the result is simply not used.
  const bool bytes = error.Is(ErrorKind::kArchiveTooLarge) || error.Is(ErrorKind::kArchiveNestedTooLarge);
  std::uint64_t figure = error.limit;
  std::string unit;
  if (bytes) {
    // A unit is taken only when it divides the figure exactly, so the text states the limit
    // without rounding: 268435456 becomes "256 MiB", 1572864 is one and a half MiB and becomes
    // "1,536 KiB", and 1500 stays "1,500 B". Zero divides evenly by everything, so without the
    // second condition it would read "0 MiB"; it falls through to "0 B".
    if (figure % (1u << 20) == 0 && figure > 0) {
      // The shift loses nothing, because the remainder by 2^20 was just found to be zero.
      figure >>= 20;
      unit = " MiB";
    } else if (figure % 1024 == 0 && figure > 0) {
      figure >>= 10;
      unit = " KiB";
    } else {
      unit = " B";
    }
  }
  std::string digits = std::to_string(figure);
  // Works from the right, so an insertion does not move the positions still to be visited.
  // "1234567" starts at 7 and becomes "1234,567", then at 4 becomes "1,234,567", and stops at 1.
  // Stopping at 3 or less keeps a comma from leading "100" and keeps the unsigned subtraction from
  // wrapping.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits + unit;
}

// ErrorText and ReasonText both take their paths from here, so one `paths` argument governs the
// path in front of the reason and the one inside it alike. NoteText and the owner overload have no
// such choice and are for the screen.
std::string PathOf(const Error& error, PathsIn paths) {
  return paths == PathsIn::kScreen ? DisplayText(error.path) : error.path;
}

}  // namespace

// Returns the row with "{path}" and "{limit}" still in it, so it is a pattern to fill, not a
// finished sentence. at() throws std::out_of_range for a value beyond the last kind instead of
// reading past the table.
std::string_view ErrorKindText(ErrorKind kind, Language language) {
  return kKindTexts.at(static_cast<std::size_t>(kind)).In(language);
}

// Indexes like ErrorKindText, with the same bounds check; "{line}", "{stored}" and "{path}" are
// left for NoteText to fill.
std::string_view NoteKindText(NoteKind kind, Language language) {
  return kNoteTexts.at(static_cast<std::size_t>(kind)).In(language);
}

std::string ReasonText(const Error& error, Language language, PathsIn paths) {
  // kSystem's row says no more than "system error", so the reason has to come from the error code.
  // From here on the kind is one with a wording of its own.
  if (error.kind == ErrorKind::kSystem) return SystemReason(error, language);
  // Both values are offered whatever the kind, and the wording takes those it names.
  // kArchiveTooManyMembers with a limit of 10000 gives "archive limit: more than 10,000 members"
  // and ignores the path.
  std::string text = FillIn(ErrorKindText(error.kind, language),
                            {{"path", PathOf(error, paths)}, {"limit", LimitText(error)}});
  // An error code of value zero converts to false: the failure has no system cause, and the kind's
  // wording is the whole reason.
  if (!error.system) return text;
  // The filled text goes in as a value, not as part of the pattern, so a file name that happens to
  // contain "{words}" is not filled a second time. The later steps that wrap a finished text keep
  // to this too.
  return FillIn(PieceOf(Piece::kWithWords, language), {{"reason", text}, {"words", SystemWords(error, language)}});
}

std::string ErrorText(const Error& error, Language language, PathsIn paths) {
  // Built first because each way out below either returns it or wraps it.
  const std::string reason = ReasonText(error, language, paths);
  // The kind's wording names the path where it has its place.
  if (error.kind != ErrorKind::kSystem && Names(ErrorKindText(error.kind, language), "{path}")) return reason;
  // Without a path there is nothing for the verb to act on: "cannot open : ..." would have a hole
  // in it, so the operation is dropped as well and the reason stands alone.
  if (error.path.empty()) return reason;
  const std::string path = PathOf(error, paths);
  // No verb applies, so only the path leads. For /a and kChangedWhileCopying this gives "/a: it
  // changed while it was being copied".
  if (error.operation == Operation::kNone) {
    return FillIn(PieceOf(Piece::kAtPath, language), {{"path", path}, {"reason", reason}});
  }
  // A kCopy error on /x with no_space_on_device, where the system says "No space left on device",
  // reads "cannot copy /x: No space left on device" in English and "无法复制 /x：磁盘空间不足 (No space left
  // on device)" in Chinese. The verb sits directly behind "cannot" or "无法", so kVerbs must hold
  // bare verb forms.
  return FillIn(PieceOf(Piece::kCannot, language),
                {{"verb", RowOf(kVerbs, error.operation).In(language)}, {"path", path}, {"reason", reason}});
}

std::string ErrorText(const Error& error, const RefusedOwner& refused, Language language) {
  std::string text = ErrorText(error, language);
  // Only these four kinds are refusals over an owner or a mode. For any other error `refused` is
  // not read, so a caller may pass it along without first asking what went wrong. A new kind of
  // that sort has to be added here to have its owner shown.
  if (!error.Is(ErrorKind::kOwnedByOther) && !error.Is(ErrorKind::kOpenToOthers) &&
      !error.Is(ErrorKind::kListOwnedByOther) && !error.Is(ErrorKind::kListOpenToOthers)) {
    return text;
  }
  // A mode of zero stands for no mode to show and selects the piece with the owner alone, such as
  // " (owner root)". The mode value is still passed then, but that wording has no "{mode}" to take
  // it.
  return text + FillIn(PieceOf(refused.mode != 0 ? Piece::kOwnerMode : Piece::kOwner, language),
                       {{"owner", DisplayText(refused.owner)}, {"mode", OctalMode(refused.mode)}});
}

std::string NoteText(const QuarantineNote& note, Language language) {
  // All three values are supplied for each note, though a wording may use fewer:
  // kTemporaryNotRemoved names just the path. Stored name and path are both escaped, as the
  // sentence is meant for a screen.
  std::string text = FillIn(NoteKindText(note.kind, language), {{"line", std::to_string(note.line)},
                                                                 {"stored", DisplayText(note.stored)},
                                                                 {"path", DisplayText(note.path)}});
  // Most of the sentence is complete without an error; this check must come before the dereference
  // below.
  if (!note.error) return text;
  return FillIn(PieceOf(Piece::kNoteReason, language),
                {{"note", text}, {"reason", ReasonText(*note.error, language)}});
}

}  // namespace drevlin
