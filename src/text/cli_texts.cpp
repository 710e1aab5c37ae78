/*
 * Holds the terminal's wording in two compile-time tables, one indexed by CliText and one by
 * RatingOutcome, and hands out text by enum value and language. The static_assert under each table
 * makes a row's position equal its id, which is what lets a lookup index straight into the table
 * instead of searching it. CliWording is the base step for the first table: CliSays fills the
 * slots of what it returns, and CliLevelText turns a level into one of its ids. OutcomeText reads
 * the second table, while RuleText takes its words from the rule it is given. The tables are
 * constant and the language comes in with each call, so no setup or order of calls is needed.
 */
#include "text/cli_texts.h"

#include <array>

#include "text/catalog.h"

namespace drevlin {

namespace {

using enum CliText;

// In CliText order; "{name}" stands where a value goes.
constexpr std::array<TextRow<CliText>, static_cast<std::size_t>(kCannotRateMember) + 1> kCliTexts{{
    // The whole --help: one screen, one line per option; the details are in
    // the manual page. Its last line says where.
    {kHelp,
     "用法：drevlin-scan [选项] FOLDER     评估 FOLDER 下的 32 位可执行文件\n"
     "      drevlin-scan --explain FILE... 逐条规则显示每个文件如何评估\n"
     "      drevlin-scan --list-rules      列出每条规则及其分数\n"
     "      drevlin-scan --restore NAME... 把隔离的文件放回原处（按存储名）\n"
     "      drevlin-scan --delete NAME...  永久删除隔离的文件\n"
     "      drevlin-scan --allow FILE...   按内容标记为安全（--note TEXT）\n"
     "      drevlin-scan --allowed         列出它们；--disallow SHA256... 取消标记\n"
     "      drevlin-scan --watch DIR...    评估落入 DIR 的文件（大小保持 2 秒不变后）\n"
     "\n"
     "扫描：\n"
     "  -j, --jobs N           用 N 个线程评估（默认每个核心一个；输出相同）\n"
     "  --cross-filesystems    也经由链接进入其他文件系统\n"
     "  --exclude PATTERN      跳过 FOLDER 下与之匹配的路径（*、?、** 任意层）\n"
     "  --show-allowed         也列出标记为安全的发现；--no-lists：不读两个列表\n"
     "  --archive-depth N      打开至多嵌套 N 层的压缩包（1 到 10，默认 5）\n"
     "  --archive-max-bytes N  每个压缩包至多解压 N 字节（可带 K、M、G；默认 400M）\n"
     "  --no-archives          只评估文件，不打开压缩包\n"
     "  --pace, -q, --quiet    像窗口一样暂停；不在标准错误上显示进度行\n"
     "输出：\n"
     "  --json                 输出一个 JSON 文档而不是表格\n"
     "  --jsonl                每个发现一出现就输出一行 JSON，最后一行是合计\n"
     "  --log                  也把 tolbrin.log 写入 FOLDER，与窗口相同\n"
     "  --lang zh|en           消息用中文 (zh) 或英文 (en，默认)\n"
     "隔离：\n"
     "  --quarantine           把每个列出的文件移入隔离文件夹\n"
     "  --quarantined [--json] 列出隔离区（--json：带规则、权限、所有者、SHA-256）\n"
     "  --restore-to DIR       与 --restore 一起：把文件放入 DIR\n"
     "\n"
     "扫描选项只用于扫描（压缩包选项也可用于 --explain）；--jsonl 不能与 --json、\n"
     "--log 或 --quarantine 同用。名称以“-”开头的 FOLDER 请放在 -- 之后。\n"
     "退出状态：0 没有列出文件，1 列出了文件，2 出错，130 被 Ctrl-C 停止。\n",
     "Usage: drevlin-scan [options] FOLDER  rate the 32-bit executables below FOLDER\n"
     "       drevlin-scan --explain FILE... show how each file is rated, rule by rule\n"
     "       drevlin-scan --list-rules      print every rule with its points\n"
     "       drevlin-scan --restore NAME... give quarantined files back (stored names)\n"
     "       drevlin-scan --delete NAME...  delete quarantined files for good\n"
     "       drevlin-scan --allow FILE...   mark files safe by content (--note TEXT)\n"
     "       drevlin-scan --allowed         list them; --disallow SHA256... unmarks\n"
     "       drevlin-scan --watch DIR...    rate what lands below DIR, once still 2 s\n"
     "\n"
     "Scan:\n"
     "  -j, --jobs N           rate in N threads (default: one per core; same output)\n"
     "  --cross-filesystems    follow links onto other file systems too\n"
     "  --exclude PATTERN      leave out the paths below FOLDER it matches (*, ?, **)\n"
     "  --show-allowed         list marked-safe findings; --no-lists: skip both lists\n"
     "  --archive-depth N      open archives nested up to N deep (1 to 10, default 5)\n"
     "  --archive-max-bytes N  read an archive to N bytes unpacked (K, M, G; 400M)\n"
     "  --no-archives          rate files only: open no archive\n"
     "  --pace, -q, --quiet    pause as the window does; no progress line on stderr\n"
     "Output:\n"
     "  --json                 one JSON document instead of the table\n"
     "  --jsonl                one JSON line per finding as found, then the totals\n"
     "  --log                  also write tolbrin.log into FOLDER, as the window does\n"
     "  --lang zh|en           messages in Chinese (zh) or English (en, the default)\n"
     "Quarantine:\n"
     "  --quarantine           move every listed file into the quarantine folder\n"
     "  --quarantined [--json] what it holds (--json: rules, mode, owner, SHA-256)\n"
     "  --restore-to DIR       with --restore: put the files into DIR instead\n"
     "\n"
     "The scan options go with a scan only (the archive ones with --explain too), and\n"
     "--jsonl not with --json, --log or --quarantine. Put a FOLDER named -x after --.\n"
     "Exit status: 0 nothing listed, 1 listed, 2 an error, 130 stopped by Ctrl-C.\n"},
    {kHelpMoreInManual, "更多说明见手册页：man drevlin-scan\n", "More in the manual page: man drevlin-scan\n"},
    {kHelpMoreInReadme, "更多说明见 drevlin-scan.exe 旁的 README。\n", "More in the README beside drevlin-scan.exe.\n"},
    {kUsageHint, "运行 --help 查看更多说明。", "Run with --help for more information."},
    {kListRulesTakesNoPath, "--list-rules 不接受 FOLDER 或 FILE", "--list-rules takes no FOLDER or FILE"},
    {kQuarantinedTakesNoPath, "--quarantined 不接受 FOLDER 或 FILE", "--quarantined takes no FOLDER or FILE"},
    {kRestoreNeedsName, "--restore 至少需要一个存储名 NAME", "--restore needs at least one stored NAME"},
    {kDeleteNeedsName, "--delete 至少需要一个存储名 NAME", "--delete needs at least one stored NAME"},
    {kExplainNeedsFile, "--explain 至少需要一个文件 FILE", "--explain needs at least one FILE"},
    {kGiveOneFolder, "请给出恰好一个要扫描的文件夹 FOLDER", "give exactly one FOLDER to scan"},
    {kBadLanguage, "--lang 只接受 zh 或 en", "--lang takes zh or en"},
    {kSeparatorHint, "如果 {word} 是{what}，请把它放在 -- 之后：{command}\n",
     "If {word} is {what}, put it after --: {command}\n"},
    {kHintStoredName, "一个存储名 NAME", "a stored NAME"},
    {kHintFile, "一个文件 FILE", "a FILE"},
    {kHintFolderOrFile, "一个文件夹 FOLDER 或文件 FILE", "a FOLDER or FILE"},

    {kPathMissing, "它不存在", "it does not exist"},
    {kPathNotAFolder, "它不是文件夹", "it is not a folder"},
    {kNoFolderGiven, "没有给出文件夹", "no folder given"},
    {kFolderIsAFile, "“{path}”是一个文件：评估单个文件请用 --explain", "'{path}' is a file: use --explain to rate one file"},
    {kCannotListFolder, "无法列出文件夹“{path}”：{reason}", "cannot list folder '{path}': {reason}"},
    {kNoMemoryToScan, "内存不足，无法扫描", "not enough memory to scan"},
    {kCannotScanQuarantine, "不能扫描隔离文件夹；请用 --quarantined 查看它", "cannot scan the quarantine folder; use --quarantined"},
    {kSkippedEntry, "“{path}”：{reason}", "'{path}' {reason}"},
    {kCannotReadFile, "无法读取文件“{path}”：{reason}", "cannot read file '{path}': {reason}"},
    {kCannotReadFolder, "无法读取文件夹“{path}”：{reason}", "cannot read folder '{path}': {reason}"},
    {kScanIncomplete, "警告：扫描不完整：{files} 个文件和 {folders} 个文件夹无法读取",
     "warning: the scan is incomplete: {files} file(s) and {folders} folder(s) could not be read"},
    {kCannotWriteLog, "无法把日志 {log} 写入文件夹“{folder}”：{reason}",
     "cannot write the log {log} into folder '{folder}': {reason}"},
    {kScanInterruptedNothingQuarantined, "扫描被中断：未隔离任何文件", "the scan was interrupted: nothing is quarantined"},
    {kCannotWriteReport, "无法写出报告：{reason}", "cannot write the report: {reason}"},
    {kOutputError, "输出错误", "output error"},
    {kFilesScanned, "已扫描 {count} 个文件", "{count} files scanned"},
    {kColumnPercent, "百分比", "PERCENT"},
    {kColumnLevel, "级别", "LEVEL"},
    {kColumnCompany, "公司", "COMPANY"},
    {kColumnPath, "路径", "PATH"},
    {kLevelLow, "低", "low"},
    {kLevelMedium, "中", "medium"},
    {kLevelHigh, "高", "high"},
    {kScannedTotals, "已扫描 {scanned} 个文件{archives}；{suspicious} 个可疑{elapsed}。\n",
     "Scanned {scanned} files{archives}; {suspicious} suspicious{elapsed}.\n"},
    {kElapsedSeconds, "，用时 {seconds} 秒", " in {seconds} s"},
    {kElapsedMinutes, "，用时 {minutes} 分 {seconds} 秒", " in {minutes} min {seconds} s"},
    {kScanInterrupted, "已中断：扫描在走完整个文件夹之前被停止。\n",
     "Interrupted: the scan was stopped before it covered the whole folder.\n"},

    {kNoMemoryToRate, "内存不足，无法评估文件", "not enough memory to rate a file"},
    {kCannotOpenAsFile, "无法作为文件打开“{path}”：{reason}", "cannot open '{path}' as a file: {reason}"},
    {kChangedWhileRated, "评估期间它发生了变化", "it changed while it was rated"},
    {kIsAFolder, "它是一个文件夹", "it is a folder"},
    {kNotARegularFile, "不是普通文件", "not a regular file"},
    {kUnknownReason, "原因不明", "unknown reason"},
    {kRulesHeading, "规则  分数        检测内容\n", "RULE  POINTS      WHAT IT LOOKS FOR\n"},
    {kRulesFormula,
     "\n百分比 = 分数 x 100 / (5 x D)，有资源节时 D = 5 x 节数 + 25，没有时 D = 5 x 节数 + 10；\n"
     "5 % 及以上列出：低 5-15，中 16-35，高 36 及以上。\n",
     "\npercent = points x 100 / (5 x D), D = 5 x sections + 25 with a resource section, 5 x sections + 10 "
     "without;\nlisted at 5 % or more: low 5-15, medium 16-35, high 36 and above.\n"},
    {kOutcome, "\n  结果：", "\n  outcome: "},
    {kOutcomeListed, "已列出，{level}", "listed, {level}"},
    {kOutcomeBelowThreshold, "未列出：低于 5 %", "not listed: below 5 %"},
    {kOutcomeNotListed, "未列出：", "not listed: "},
    {kStopSection, "（第 {section} 节）", " (section {section})"},
    {kRulesFired, "  触发的规则：\n", "  rules that fired:\n"},
    {kRulesFiredBeforeStop, "  停止前触发的规则：\n", "  rules that fired before the stop:\n"},
    {kHitSection, "第 {section} 节", "section {section}"},
    {kHitSections, "{count} 个节", "{count} sections"},
    {kPointsSoFar, "  目前的分数：{points}\n", "  points so far: {points}\n"},
    {kTotal, "  合计：{points} 分；除数 {divisor}；百分比 {points} x 100 / (5 x {divisor}) = {percent} %\n",
     "  total: {points} points; divisor {divisor}; percent {points} x 100 / (5 x {divisor}) = {percent} %\n"},
    {kCompany, "  公司：{company}\n", "  company: {company}\n"},

    {kWaitingForQuarantine, "另一个 Drevlin 正在使用隔离文件夹 {folder}；正在等待它结束（按 Ctrl-C 停止，不做任何改动）",
     "another Drevlin is using the quarantine folder {folder}; waiting until it is done (Ctrl-C stops, with "
     "nothing changed)"},
    {kWarning, "警告：{text}", "warning: {text}"},
    {kNothingQuarantined, "未隔离任何文件：{error}", "nothing quarantined: {error}"},
    {kNotRecorded, "未写入记录：{path}：{error}", "NOT recorded: {path}: {error}"},
    {kQuarantinedLine, "已隔离：{source} -> {destination}{links}\n", "quarantined: {source} -> {destination}{links}\n"},
    {kNotQuarantinedLine, "未隔离：{source}（{error}）\n", "NOT quarantined: {source} ({error})\n"},
    {kOneOtherLink, "（另有 1 个硬链接仍指向此文件）", " (1 other link to this file remains)"},
    {kOtherLinks, "（另有 {count} 个硬链接仍指向此文件）", " ({count} other links to this file remain)"},
    {kQuarantinedTotal, "已隔离 {done} 个文件。\n", "Quarantined {done} file(s).\n"},
    {kQuarantinedTotalFailed, "已隔离 {done} 个文件；{failed} 个未能隔离。\n",
     "Quarantined {done} file(s); {failed} could not be quarantined.\n"},
    {kQuarantineStopped, "隔离已中断：已隔离 {done} 个文件，{failed} 个失败，{untried} 个未尝试（它们仍在原处）。\n",
     "Quarantine interrupted: {done} file(s) quarantined, {failed} failed, {untried} not tried (they stay where "
     "they are).\n"},
    {kHeldWhen, "时间 (UTC)", "WHEN (UTC)"},
    {kHeldPercent, "百分比", "PERCENT"},
    {kHeldStoredAs, "存储名 -> 原路径", "STORED AS -> ORIGINAL PATH"},
    {kHeldCount, "{folder} 中有 {count} 个文件。\n", "{count} file(s) in {folder}.\n"},
    {kRestoredLine, "已恢复：{stored} -> {destination}\n", "restored: {stored} -> {destination}\n"},
    {kNotRestoredLine, "未恢复：{stored}{destination}（{reason}）\n", "NOT restored: {stored}{destination} ({reason})\n"},
    {kRestoreStopped, "恢复已中断：已恢复 {done} 个文件，{failed} 个失败，{untried} 个未尝试。\n",
     "Restore interrupted: {done} file(s) restored, {failed} failed, {untried} not tried.\n"},
    {kRestoreChosenHasName, "所选文件夹中已有同名的文件，不会覆盖",
     "the chosen folder already has a file of that name; it is not overwritten"},
    {kRestoreSomethingThere, "原处现在有别的东西，不会覆盖（--restore-to DIR 可把文件放到别处）",
     "something is there now and is not overwritten (--restore-to DIR puts the file elsewhere)"},
    {kRestoreElsewhere, "{reason}（--restore-to DIR 可把文件放到别处）", "{reason} (--restore-to DIR puts the file elsewhere)"},
    {kRestoreToIsQuarantine, "--restore-to 指定的是隔离文件夹本身：请另选一个文件夹",
     "--restore-to names the quarantine folder itself: choose another folder"},
    {kRestoreFailedCount, "{count} 个文件未能恢复", "{count} file(s) could not be restored"},
    {kDeletedLine, "已删除：{stored}\n", "deleted: {stored}\n"},
    {kNotDeletedLine, "未删除：{stored}（{reason}）\n", "NOT deleted: {stored} ({reason})\n"},
    {kDeleteFailedCount, "{count} 个文件未能删除", "{count} file(s) could not be deleted"},
    {kHeldOneMember, "（列出 1 个成员）", " (1 member listed)"},
    {kHeldMembers, "（列出 {count} 个成员）", " ({count} members listed)"},
    {kAllowNeedsFile, "--allow 至少需要一个文件 FILE", "--allow needs at least one FILE"},
    {kDisallowNeedsDigest, "--disallow 至少需要一个 SHA256", "--disallow needs at least one SHA256"},
    {kAllowedTakesNoPath, "--allowed 不接受 FOLDER 或 FILE", "--allowed takes no FOLDER or FILE"},
    {kBadExclude, "--exclude “{pattern}”：{reason}", "--exclude '{pattern}': {reason}"},
    {kAllowedLine, "已标记为安全：{path}（sha256 {sha256}，{size} 字节）\n",
     "allowed: {path} (sha256 {sha256}, {size} bytes)\n"},
    {kAlreadyAllowedLine, "早已标记为安全：{path}（sha256 {sha256}，{size} 字节）\n",
     "already allowed: {path} (sha256 {sha256}, {size} bytes)\n"},
    {kNothingAllowed, "未标记任何文件：{error}", "nothing marked safe: {error}"},
    {kAllowFailedCount, "{count} 个文件未能标记为安全", "{count} file(s) could not be marked safe"},
    {kAllowedHeadingDigest, "SHA-256", "SHA-256"},
    {kAllowedHeadingSize, "大小", "SIZE"},
    {kAllowedHeadingDate, "日期", "DATE"},
    {kAllowedHeadingNote, "备注", "NOTE"},
    {kAllowedCount, "{list} 中有 {count} 个标记为安全的文件。\n", "{count} file(s) marked safe in {list}.\n"},
    {kRemovedLine, "已移除：{sha256}（{size} 字节，{marked}）\n", "removed: {sha256} ({size} bytes, {marked})\n"},
    {kNotADigest, "{digest}：不是 SHA-256（64 个十六进制数字）", "{digest}: not a SHA-256 (64 hexadecimal digits)"},
    {kNothingRemoved, "未移除任何条目：{error}", "nothing removed: {error}"},
    {kDisallowFailedCount, "{count} 个 SHA256 未能移除", "{count} SHA256 could not be removed"},
    {kMarkedSafeHeading, "标记为安全（不计为可疑）：\n", "Marked safe (not counted as suspicious):\n"},
    {kMarkedSafeTotal, "标记为安全：{count} 个，不计为可疑。\n", "Marked safe: {count}, not counted as suspicious.\n"},
    {kMarkedSafeTotalHidden, "标记为安全：{count} 个，不计为可疑，未列出（--show-allowed 会列出）。\n",
     "Marked safe: {count}, not counted as suspicious and not listed (--show-allowed lists them).\n"},
    {kExcludedTotal, "已排除：{files} 个文件未打开，{folders} 个文件夹未进入。\n",
     "Excluded: {files} file(s) not opened, {folders} folder(s) not entered.\n"},
    {kExplainAllowed, "  允许（{marked}）\n", "  allowed ({marked})\n"},
    {kMarkedSafeRow, "{row}（{marked}）\n", "{row}  ({marked})\n"},

    {kBadByteCount, "--archive-max-bytes 需要大于 0 的字节数，可带 K、M 或 G（KiB、MiB、GiB）",
     "--archive-max-bytes takes a number of bytes above 0, with K, M or G for KiB, MiB or GiB"},
    {kScannedArchives, "（打开了 {archives} 个压缩包，评估了 {members} 个成员）",
     " ({archives} archives opened, {members} members rated)"},
    {kArchiveNotFullyRead, "“{path}”未能读完：{reason}", "'{path}' not fully read: {reason}"},
    {kScanIncompleteArchives, "警告：扫描不完整：{files} 个文件和 {folders} 个文件夹无法读取或未能读完",
     "warning: the scan is incomplete: {files} file(s) and {folders} folder(s) could not be read or fully read"},
    {kOutcomeArchive, "压缩包，已读完", "an archive, read to its end"},
    {kOutcomeArchivePartly, "压缩包，未能读完（“{path}”：{reason}）", "an archive, not fully read ('{path}': {reason})"},
    {kArchiveMembers, "  可能是可执行文件的成员（{count} 个）：\n", "  members that may be images ({count}):\n"},
    {kArchiveNoMembers, "  没有成员可能是可执行文件（1 KiB 到 2 MiB 且以“MZ”开头）\n",
     "  no member may be an image (1 KiB to 2 MiB, starting with \"MZ\")\n"},
    {kArchiveMemberLine, "    {name}：{outcome}\n", "    {name}: {outcome}\n"},
    {kMemberPercent, "，{percent} %", ", {percent} %"},
    {kArchiveMemberHint, "  （--explain 压缩包!成员 显示某个成员触发的规则）\n",
     "  (--explain ARCHIVE!MEMBER shows the rules a member fired)\n"},
    {kCannotRateMember, "无法评估“{path}”：{reason}", "cannot rate '{path}': {reason}"},
}};
// Leaving out a row moves the later ones up: without kUsageHint (3), kListRulesTakesNoPath (4)
// would sit at position 3, and compiling stops here. A missing last row is caught too, since the
// unfilled element has id 0 and empty texts. The array's size comes from kCannotRateMember, so an
// enumerator added after it needs that size expression changed as well as a row. Placeholders are
// not compared: both languages of a row must use the same {name} set, because a caller passes one
// list of slots whichever language is chosen.
static_assert(CompleteTable(kCliTexts), "every CliText needs its row, in order, in both languages");

// In RatingOutcome order.
constexpr std::array<TextRow<RatingOutcome>, static_cast<std::size_t>(RatingOutcome::kListed) + 1> kOutcomes{{
    {RatingOutcome::kCannotOpen, "不是普通文件，或无法打开", "not a regular file, or it could not be opened"},
    {RatingOutcome::kTooSmall, "小于 1,024 字节", "smaller than 1,024 bytes"},
    {RatingOutcome::kTooLarge, "大于 2 MiB", "larger than 2 MiB"},
    {RatingOutcome::kNoMzSignature, "不以“MZ”开头", "does not start with \"MZ\""},
    {RatingOutcome::kNtOffsetPastEnd, "PE 头偏移（e_lfanew）指向文件末尾之后",
     "the PE header offset (e_lfanew) points past the end of the file"},
    {RatingOutcome::kNoPeSignature, "e_lfanew 指向处没有 PE 签名", "no PE signature where e_lfanew points"},
    {RatingOutcome::kPe32Plus, "64 位（PE32+）映像，不评估", "a 64-bit (PE32+) image, which is not rated"},
    {RatingOutcome::kNative, "原生子系统映像，从不列出", "a native-subsystem image, which is never listed"},
    {RatingOutcome::kOneSection, "只有一个节的映像，从不列出", "an image with exactly one section, which is never listed"},
    {RatingOutcome::kExcludedSection, "节名在排除列表中", "a section name from the exclusion list"},
    {RatingOutcome::kBelowThreshold, "评估结果低于 5 %", "rated below 5 %"},
    {RatingOutcome::kListed, "评估结果为 5 % 或更高", "rated 5 % or more"},
}};
// A RatingOutcome inserted in the middle stops compiling here until it gets its row: the ids after
// it grow by one and no longer match their positions. One appended after kListed does not, because
// the size is taken from kListed; OutcomeText then answers with its fallback. The limits in these
// rows (1,024 bytes, 2 MiB, 5 %) are plain text that no check ties to the rating, so a changed
// limit has to be changed here by hand, and also in the kCliTexts rows that repeat it, such as
// kArchiveNoMembers and kOutcomeBelowThreshold.
static_assert(CompleteTable(kOutcomes), "every RatingOutcome needs its row, in order, in both languages");

}  // namespace

// RowOf does not check its index, so id must be a real enumerator of CliText; the static_assert on
// kCliTexts is what makes the row found the right one. The view points at a string literal and
// stays valid for the whole run. Text comes back exactly as the row has it, with {name} slots
// unfilled and with any leading spaces or closing newline: kCompany ends its own line, kUsageHint
// does not, so the printing code has to know which kind it holds.
std::string_view CliWording(CliText id, Language language) { return RowOf(kCliTexts, id).In(language); }

// Builds a new string that the caller owns, unlike CliWording, which only lends a view. Some rows
// are made to be fitted into others: with scanned 12, archives empty, suspicious 3 and elapsed "
// in 4 s", kScannedTotals reads "Scanned 12 files; 3 suspicious in 4 s." The joining space belongs
// to the fragment (kElapsedSeconds begins with it), so a part that does not apply can be passed as
// empty text without leaving a gap.
std::string CliSays(CliText id, Language language, std::initializer_list<Slot> slots) {
  // The language is settled before any slot is filled, and it affects the row's own words only. A
  // slot value that is itself a word, such as {level} in kOutcomeListed, must therefore already be
  // in the same language, or the line comes out mixed. The slots are read during this call, while
  // the caller's braced list still exists; an initializer_list does not own its elements, so it
  // must not be kept for later.
  return FillIn(CliWording(id, language), slots);
}

// Unlike CliWording, this lookup checks its range, so it gives a printable answer for an outcome
// that has no row. The texts are bare phrases without a closing newline or full stop, fit to
// follow a lead-in or to stand in brackets.
std::string_view OutcomeText(RatingOutcome outcome, Language language) {
  // The enum value itself is the row number, as the assert on kOutcomes guarantees: kCannotOpen is
  // 0 and kListed, the last of the twelve rows, is 11. As size_t is unsigned, even a negative
  // value would turn into a huge index, so the single upper-bound test below covers both ends.
  const auto index = static_cast<std::size_t>(outcome);
  // The test must come before the subscript, because indexing past the end of a std::array is
  // undefined. Index 11 gives the text of kListed; 12 or more gives "?", which is the same in both
  // languages.
  return index < kOutcomes.size() ? kOutcomes[index].In(language) : std::string_view("?");
}

// The words live in the rule's own entry and not in a table here, so CompleteTable does not vouch
// for them, and a new rule needs no change in this function. The result is a view and not a copy:
// the text it refers to must stay alive while the view is in use.
std::string_view RuleText(const RuleInfo& rule, Language language) {
  // The same choice as TextRow::In: anything other than kEnglish gets Chinese. A third language
  // would have to be added in both places.
  return language == Language::kEnglish ? rule.english : rule.chinese;
}

// Names a level that has already been decided and does no arithmetic on the percentage. The bounds
// a person sees are in the kRulesFormula row. By that formula, 4 sections with a resource section
// give D = 5 x 4 + 25 = 45, so 36 points make 3600 / 225 = 16 %, the lowest medium.
std::string_view CliLevelText(Level level, Language language) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point here
  // when Level gains a value.
  switch (level) {
    case Level::kLow: return CliWording(kLevelLow, language);
    case Level::kMedium: return CliWording(kLevelMedium, language);
    case Level::kHigh: return CliWording(kLevelHigh, language);
    // Listed although it yields no word, which keeps the switch complete for such warnings; it
    // leaves the switch for the empty result below.
    case Level::kNone: break;
  }
  // Reached for kNone and for a value outside the enumerators. The view has length 0 and a null
  // data pointer, so use it by its length and do not pass data() on as a C string.
  return {};
}

}  // namespace drevlin
