#pragma once

#include <cstdint>
#include <string_view>

#include "text/language.h"

namespace drevlin {

// Every text the main window shows, in both windows: the template's caption
// and controls, the status lines and boxes of a scan and a quarantine, the
// row menu, F1's help, the result list's headings, levels and tooltip, and
// the --help text. Rows with "{1}", "{2}" take values through Fill.
enum class WindowText : std::uint8_t {
  // The template.
  kCaption,
  kStartButton,
  kExitButton,
  kScanningLabel,
  kStopButton,
  kPathLabel,
  kChooseButton,
  kScannedLabel,
  kSuspiciousLabel,
  kCredit,
  kQuarantineButton,
  // Status lines and boxes of a scan.
  kChooseFolderFirst,
  kNoFolder,
  kScanDone,
  kOutOfMemory,
  kCannotScanQuarantine,
  kPickerTitle,
  kHelp,
  kMessageCaption,
  // Status lines of a quarantine.
  kQuarantineDone,
  kQuarantineWaiting,
  kQuarantineStopped,
  kQuarantineFailed,
  kQuarantineStoppedMoved,      // {1} moved
  kQuarantineStoppedFailed,     // {1} failed
  kQuarantineStoppedNotTried,   // {1} not tried
  kNothingTicked,
  kQuarantinedCount,            // {1} moved
  kNotQuarantinedCount,         // {1} failed
  kNotRecordedCount,            // {1} moved but not recorded
  kQuarantineProgress,          // {1} of {2}
  kOtherLinksOfOne,             // {1} links
  kOtherLinksOfMany,            // {1} files, {2} links
  kNotRecordedHeader,
  kOtherLinksHeader,
  kOtherLinksOfFile,            // {1} links
  kNotQuarantinedHeader,        // {1} how many
  kCannotQuarantine,            // {1} why
  kMoreNotes,                   // {1} how many more
  // The row menu; '&' marks the access key.
  kOpenFolderItem,
  kCopyPathsItem,
  kTickAllItem,
  kUntickAllItem,
  kQuarantineViewItem,
  // The result list.
  kPathHeading,
  kPercentHeading,
  kLevelHeading,
  kCompanyHeading,
  kLevelLow,
  kLevelMedium,
  kLevelHigh,
  kTipCompany,                  // {1} the company
  kTipRules,
  kTipSections,                 // {1} how many
  kTipSection,                  // {1} which
  kTipArithmetic,               // {1} points, {2} divisor, {3} percent
  // A file manager that could not show a folder (the Qt window).
  kNoFileManager,               // {1} what the system said
  kFolderGone,
  kNoFileManagerFor,
  kFileManagerFailed,
  // The command line.
  kUnknownOption,               // {1} the option
  kOneFolderAtATime,            // {1} how many, {2} the folders, a line each
  kLanguageOptionWord,          // {1} what followed --lang
  kWindowHelp,                  // {1} where more is said
  kManualBesideProgram,
  // 标记为安全 in the row menu, and what it did.
  kMarkSafeItem,
  kMarkingSafe,
  kMarkedSafeCount,             // {1} marked
  kNotMarkedSafeCount,          // {1} not marked
  kMarkSafeStopped,             // {1} not tried
  kNotMarkedSafeHeader,         // {1} how many
  kCannotMarkSafe,              // {1} why
  // The row menu's line for the rows of an archive's members.
  kArchiveRows,                 // {1} the archive's name, {2} its rows
  kMoreArchives,                // {1} how many more archives
  kLast = kMoreArchives,
};

// The text of `id` in `language`.
std::string_view TextOf(WindowText id, Language language);

}  // namespace drevlin
