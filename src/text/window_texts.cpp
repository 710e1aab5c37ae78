/*
 * Keeps the main window's wording, from its buttons and status lines to the long help and the
 * command line's answers, as a constant table with one Chinese and one English text a row. A
 * caller names a row by its WindowText value and gets the text through TextOf; the static_assert
 * stops the build if the table does not pass its check. Values are not put in here: rows with
 * "{1}" to "{3}" are returned with their markers, which count by number so that a language may
 * place them in its own order. The enum's kLast sizes the table, so it must be moved whenever a
 * value is added at the end.
 */
#include "text/window_texts.h"

#include <array>

#include "text/catalog.h"

namespace drevlin {

namespace {

using W = WindowText;

// The English is kept as short as the template's dialog units allow: the
// controls are as wide as the longer of the two languages needs.
constexpr std::array<TextRow<WindowText>, static_cast<std::size_t>(W::kLast) + 1> kWindowTexts{{
    {W::kCaption, "Drevlin            ", "Drevlin            "},  // twelve spaces in both
    {W::kStartButton, "开始扫描", "Start scan"},
    {W::kExitButton, "退出", "Exit"},
    {W::kScanningLabel, "正在扫描:", "Scanning:"},
    {W::kStopButton, "停止扫描", "Stop scan"},
    {W::kPathLabel, "扫描路径:", "Scan path:"},
    {W::kChooseButton, "选择", "Choose"},
    {W::kScannedLabel, "已扫描文件数:", "Files scanned:"},
    {W::kSuspiciousLabel, "可疑文件数:", "Suspicious:"},
    {W::kCredit, "Drevlin 启发式可执行文件扫描器", "Drevlin heuristic scanner"},
    {W::kQuarantineButton, "放入隔离区", "Quarantine"},

    {W::kChooseFolderFirst, "请选择一个要扫描的目录！", "Please choose a folder to scan!"},
    {W::kNoFolder, "空目录!", "No folder!"},
    {W::kScanDone, "扫描完成!", "Scan complete!"},
    {W::kOutOfMemory, "内存不足，无法扫描!", "Not enough memory to scan!"},
    {W::kCannotScanQuarantine, "不能扫描隔离区文件夹；请用 隔离区 查看其中的文件",
     "The quarantine folder cannot be scanned; use the quarantine view to see its files"},
    {W::kPickerTitle, "请选择您要扫描的目录：", "Choose the folder to scan:"},
    {W::kHelp,
     "Drevlin 启发式可执行文件扫描器\n\n"
     "1. 按“选择”指定要扫描的目录。\n"
     "2. 按“开始扫描”（或回车）查找可疑的 32 位 Windows 可执行文件，"
     "结果按可疑概率从高到低排列。压缩包中的文件显示为“压缩包!成员”（如 setup.zip!bin/tool.exe）。\n"
     "3. 勾选文件后按“放入隔离区”，文件会被移到您的用户目录下的 Virus-Quarantine 文件夹，"
     "存为只有您能读写的普通数据文件；同名的文件另加编号（name.001 …）。"
     "每个文件的原路径和 SHA-256 记在该文件夹的 manifest.jsonl 中。扫描从不进入这个文件夹。"
     "勾选压缩包中的一个文件会勾选同一压缩包的所有行：移动的是整个压缩包。\n"
     "4. 恢复：按 Ctrl+Shift+Q（或在结果列表的右键菜单中选“隔离区...”）打开“隔离区”，"
     "列出隔离的文件，选中后按“恢复到原处”（原处已有文件时不覆盖）或“恢复到...”放到另选的目录。"
     "终端中 drevlin-scan --quarantined 与 --restore 存储名 做同样的事。\n"
     "5. 标记为安全：右键菜单中的“标记为安全”把所选文件的内容（SHA-256 与大小）记入 allowed.txt，"
     "这些行随即离开列表；以后扫描时内容相同的文件照常计数，但不再列出，文件一旦改变就会再次列出。"
     "压缩包中的文件按它自己的内容标记。“隔离区”中的“标记为安全”先标记所选文件，再把它恢复到原处。\n"
     "6. 排除：不想扫描的路径写在 excluded.txt 中，每行一个模式，相对于所扫描的目录，用 / 分隔："
     "* 代表名字中的任意字符，? 代表一个字符，** 代表任意层文件夹，以 / 结尾的只指文件夹"
     "（例如 **/cache/、**/*.iso、tools/build-*/）。排除的文件夹不会进入，排除的文件不会打开；# 开头的行是注释。\n"
     "两个列表都在您的配置文件夹中：Linux 上是 $XDG_CONFIG_HOME/drevlin（通常为 ~/.config/drevlin），"
     "Windows 上是 %APPDATA%\\Drevlin。每次扫描都重新读取；列表须只属于您、别人不能写入，否则不使用，"
     "扫描后会说明。\n\n"
     "每次扫描结束后，结果记录在所扫描目录中的 tolbrin.log。",
     "Drevlin heuristic executable scanner\n\n"
     "1. Press “Choose” to pick the folder to scan.\n"
     "2. Press “Start scan” (or Enter) to look for suspicious 32-bit Windows executables; "
     "the results are listed from the most suspicious down. A file inside an archive is shown as "
     "archive!member (setup.zip!bin/tool.exe).\n"
     "3. Tick files and press “Quarantine”: they are moved into the Virus-Quarantine folder in your "
     "home folder and kept as plain data files only you can read and write; a name already taken "
     "gets a number (name.001 …). Each file's original path and SHA-256 are recorded in that folder's "
     "manifest.jsonl. Scans never enter that folder. Ticking a file inside an archive ticks every row "
     "of that archive: the whole archive is moved.\n"
     "4. Restoring: press Ctrl+Shift+Q (or choose “Quarantine...” in the result list's context menu) "
     "to open the quarantine view, which lists the quarantined files; select some and press "
     "“Restore” (a file already at the original place is never overwritten) or “Restore to...” "
     "to put them in another folder. In a terminal, drevlin-scan --quarantined and "
     "--restore STORED-NAME do the same.\n"
     "5. Marking safe: “Mark as safe” in the context menu records the content of the selected files "
     "(SHA-256 and size) in allowed.txt, and their rows leave the list; later scans count files of that "
     "content but do not list them, until the file changes. A file inside an archive is marked by its own "
     "content. “Mark safe” in the quarantine view marks the selected files, then restores them.\n"
     "6. Exclusions: paths not to scan go into excluded.txt, one pattern a line, relative to the scanned "
     "folder and written with /: * stands for any characters within a name, ? for one character, ** for "
     "any number of folders, and a pattern ending in / names folders only (**/cache/, **/*.iso, "
     "tools/build-*/). An excluded folder is not entered and an excluded file not opened; lines starting "
     "with # are comments.\n"
     "Both lists live in your configuration folder: $XDG_CONFIG_HOME/drevlin on Linux (usually "
     "~/.config/drevlin), %APPDATA%\\Drevlin on Windows. They are read anew for every scan; a list must be "
     "yours alone, with nobody else allowed to write it, or it is not used and the scan says so.\n\n"
     "After each scan the results are recorded in tolbrin.log in the scanned folder."},
    {W::kMessageCaption, "Drevlin", "Drevlin"},

    {W::kQuarantineDone, "隔离完成!", "Quarantine complete!"},
    {W::kQuarantineWaiting, "另一个 Drevlin 正在使用隔离区，等待中……（按“停止扫描”可取消）",
     "Another Drevlin is using the quarantine, waiting… (press “Stop scan” to cancel)"},
    {W::kQuarantineStopped, "隔离已停止：未移动任何文件。", "Quarantine stopped: no file was moved."},
    {W::kQuarantineFailed, "隔离失败：未移动任何文件。", "Quarantine failed: no file was moved."},
    {W::kQuarantineStoppedMoved, "隔离已停止：已隔离 {1} 个", "Quarantine stopped: {1} quarantined"},
    {W::kQuarantineStoppedFailed, "，失败 {1} 个", ", {1} failed"},
    {W::kQuarantineStoppedNotTried, "，未尝试 {1} 个", ", {1} not tried"},
    {W::kNothingTicked, " 没有勾选的文件：请先勾选要隔离的行", " No file is ticked: tick the rows to quarantine first"},
    {W::kQuarantinedCount, " 已隔离 {1} 个文件", " Files quarantined: {1}"},
    {W::kNotQuarantinedCount, "，{1} 个文件未能隔离", ", not quarantined: {1}"},
    {W::kNotRecordedCount, "，{1} 个文件未能写入记录", ", not recorded: {1}"},
    {W::kQuarantineProgress, "正在隔离：{1}/{2}", "Quarantining: {1}/{2}"},
    {W::kOtherLinksOfOne, "（另有 {1} 个硬链接仍指向此文件）", " (other hard links still pointing to this file: {1})"},
    {W::kOtherLinksOfMany, "（其中 {1} 个文件另有共 {2} 个硬链接仍指向它们）",
     " ({1} of the files have {2} other hard links in all still pointing to them)"},
    {W::kNotRecordedHeader, "以下文件已移入隔离区，但未能写入记录：\n",
     "These files were moved into the quarantine, but their records could not be written:\n"},
    {W::kOtherLinksHeader, "以下文件另有硬链接，经由那些链接仍可运行：\n",
     "These files have other hard links, through which they can still be run:\n"},
    {W::kOtherLinksOfFile, "（另有 {1} 个硬链接）", " (other hard links: {1})"},
    {W::kNotQuarantinedHeader, "{1} 个文件未能隔离，仍在原处：\n",
     "Files that could not be quarantined, still where they were: {1}\n"},
    {W::kCannotQuarantine, "无法隔离：{1}", "Cannot quarantine: {1}"},
    {W::kMoreNotes, "……另有 {1} 条", "… and {1} more"},

    {W::kOpenFolderItem, "打开所在文件夹(&O)", "&Open containing folder"},
    {W::kCopyPathsItem, "复制路径(&C)", "&Copy paths"},
    {W::kTickAllItem, "全部勾选(&T)", "&Tick all"},
    {W::kUntickAllItem, "全部取消(&U)", "&Untick all"},
    {W::kQuarantineViewItem, "隔离区(&Q)...", "&Quarantine..."},

    {W::kPathHeading, "文件位置", "File location"},
    {W::kPercentHeading, "可疑概率", "Suspicion"},
    {W::kLevelHeading, "程度", "Level"},
    {W::kCompanyHeading, "公司名称", "Company"},
    // The Chinese levels keep their leading space; the English would not fit
    // the column's 40 pixels with one.
    {W::kLevelLow, " 低", "Low"},
    {W::kLevelMedium, " 中", "Mid"},
    {W::kLevelHigh, " 高", "High"},
    {W::kTipCompany, "\n公司名称: {1}", "\nCompany: {1}"},
    {W::kTipRules, "\n触发的规则:", "\nRules that fired:"},
    {W::kTipSections, " [{1} 个节]", " [{1} sections]"},
    {W::kTipSection, " [节 {1}]", " [section {1}]"},
    {W::kTipArithmetic, "\n{1} 分 × 100 / (5 × {2}) = {3}", "\n{1} points × 100 / (5 × {2}) = {3}"},

    {W::kNoFileManager, "找不到文件管理器 (xdg-open: {1})", "no file manager was found (xdg-open: {1})"},
    {W::kFolderGone, "目录不存在", "the folder does not exist"},
    {W::kNoFileManagerFor, "没有可用的文件管理器", "no file manager is available"},
    {W::kFileManagerFailed, "文件管理器未能打开", "the file manager could not open it"},

    {W::kUnknownOption, "未知选项：{1}（drevlin --help 列出可用的选项）",
     "unknown option: {1} (drevlin --help lists the options)"},
    {W::kOneFolderAtATime, "一次只能扫描一个目录，收到了 {1} 个，都未扫描：{2}",
     "only one folder can be scanned at a time; got {1}, scanned none:{2}"},
    {W::kLanguageOptionWord, "--lang 后应为 zh 或 en，收到了“{1}”", "--lang takes zh or en, not “{1}”"},
    {W::kWindowHelp,
     "用法：drevlin [--lang zh|en] [目录]\n"
     "打开 Drevlin 窗口；给出目录时立即扫描该目录（一次一个）。\n"
     "\n"
     "  -h, --help     显示本帮助后退出\n"
     "  --version      显示版本后退出\n"
     "  --lang zh|en   窗口的语言：中文或英文（默认随系统的语言设置）\n"
     "  --             其后的参数都是目录（目录名以 - 开头时）\n"
     "\n"
     "终端中扫描请用 drevlin-scan。详见 {1}。\n",
     "Usage: drevlin [--lang zh|en] [FOLDER]\n"
     "Opens the Drevlin window; given a folder, scans it at once (one at a time).\n"
     "\n"
     "  -h, --help     show this help and exit\n"
     "  --version      show the version and exit\n"
     "  --lang zh|en   the window's language: Chinese or English (default: the system's)\n"
     "  --             every argument after it is a folder (for a name that starts with -)\n"
     "\n"
     "To scan in a terminal use drevlin-scan. See {1}.\n"},
    {W::kManualBesideProgram, "程序目录中的 README", "the README in the program's folder"},

    {W::kMarkSafeItem, "标记为安全(&S)", "Mark as &safe"},
    {W::kMarkingSafe, "正在标记为安全……", "Marking safe…"},
    {W::kMarkedSafeCount, "已标记为安全：{1} 个文件", "Marked safe: {1} file(s)"},
    {W::kNotMarkedSafeCount, "，{1} 个未能标记", ", not marked: {1}"},
    {W::kMarkSafeStopped, "，已停止：未尝试 {1} 个", ", stopped: not tried: {1}"},
    {W::kNotMarkedSafeHeader, "{1} 个文件未能标记为安全，仍列在表中：\n",
     "Files that could not be marked safe, still listed: {1}\n"},
    {W::kCannotMarkSafe, "无法标记为安全：{1}", "Cannot mark safe: {1}"},
    // A menu line, not a command: it says what ticking one of these rows means.
    {W::kArchiveRows, "隔离时将移动整个压缩包 {1}（{2} 行）", "Quarantine moves the whole archive {1} ({2} row(s))"},
    {W::kMoreArchives, "……另有 {1} 个压缩包", "… and {1} more archives"},
}};
// Checks the rows only, so what the wordings must keep among themselves is up to the editor. The
// six menu items with an '&' use the same letter in both languages (O, C, T, U, Q, S) and no
// letter twice. kTipArithmetic spells out its formula, so the factors 100 and 5 must agree with
// the way the percentage is worked out: 12 points with a divisor of 4 read "12 points × 100 / (5 ×
// 4) = 60". kHelp contains "%APPDATA%" and must not be used as a printf format.
static_assert(CompleteTable(kWindowTexts));

}  // namespace

// Some rows are pieces that the caller puts together, which is why they begin with a comma, a
// space or a line break. A quarantine stopped after 3 files moved, 1 failed and 2 were left reads
// "Quarantine stopped: 3 quarantined" + ", 1 failed" + ", 2 not tried", and a piece can be left
// out without spoiling the rest. Trimming a returned text would run such pieces together. The
// header rows end in "\n" for the same reason, as the file lines follow directly.
std::string_view TextOf(WindowText id, Language language) { return RowOf(kWindowTexts, id).In(language); }

}  // namespace drevlin
