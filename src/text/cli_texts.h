#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "rating/rule_table.h"
#include "rating/verdict.h"
#include "text/fill.h"
#include "text/language.h"

// What drevlin-scan says to a person on the terminal, in either language:
// its messages, its tables' headings and totals, its help. (Its JSON never
// changes with the language, and neither does tolbrin.log.)
namespace drevlin {

enum class CliText : std::uint8_t {
  // The command line.
  kHelp,
  kHelpMoreInManual,
  kHelpMoreInReadme,
  kUsageHint,
  kListRulesTakesNoPath,
  kQuarantinedTakesNoPath,
  kRestoreNeedsName,
  kDeleteNeedsName,
  kExplainNeedsFile,
  kGiveOneFolder,
  kBadLanguage,
  kSeparatorHint,
  kHintStoredName,
  kHintFile,
  kHintFolderOrFile,
  // A scan.
  kPathMissing,
  kPathNotAFolder,
  kNoFolderGiven,
  kFolderIsAFile,
  kCannotListFolder,
  kNoMemoryToScan,
  kCannotScanQuarantine,
  kSkippedEntry,
  kCannotReadFile,
  kCannotReadFolder,
  kScanIncomplete,
  kCannotWriteLog,
  kScanInterruptedNothingQuarantined,
  kCannotWriteReport,
  kOutputError,
  kFilesScanned,
  kColumnPercent,
  kColumnLevel,
  kColumnCompany,
  kColumnPath,
  kLevelLow,
  kLevelMedium,
  kLevelHigh,
  kScannedTotals,
  kElapsedSeconds,
  kElapsedMinutes,
  kScanInterrupted,
  // --explain and --list-rules.
  kNoMemoryToRate,
  kCannotOpenAsFile,
  kChangedWhileRated,
  kIsAFolder,
  kNotARegularFile,
  kUnknownReason,
  kRulesHeading,
  kRulesFormula,
  kOutcome,
  kOutcomeListed,
  kOutcomeBelowThreshold,
  kOutcomeNotListed,
  kStopSection,
  kRulesFired,
  kRulesFiredBeforeStop,
  kHitSection,
  kHitSections,
  kPointsSoFar,
  kTotal,
  kCompany,
  // The quarantine.
  kWaitingForQuarantine,
  kWarning,
  kNothingQuarantined,
  kNotRecorded,
  kQuarantinedLine,
  kNotQuarantinedLine,
  kOneOtherLink,
  kOtherLinks,
  kQuarantinedTotal,
  kQuarantinedTotalFailed,
  kQuarantineStopped,
  kHeldWhen,
  kHeldPercent,
  kHeldStoredAs,
  kHeldCount,
  kRestoredLine,
  kNotRestoredLine,
  kRestoreStopped,
  kRestoreChosenHasName,
  kRestoreSomethingThere,
  kRestoreElsewhere,
  kRestoreToIsQuarantine,
  kRestoreFailedCount,
  kDeletedLine,
  kNotDeletedLine,
  kDeleteFailedCount,
  // After a held archive's path in --quarantined: its member findings.
  kHeldOneMember,
  kHeldMembers,
  // The user's lists: marking safe, and what a scan leaves alone.
  kAllowNeedsFile,
  kDisallowNeedsDigest,
  kAllowedTakesNoPath,
  kBadExclude,
  kAllowedLine,
  kAlreadyAllowedLine,
  kNothingAllowed,
  kAllowFailedCount,
  kAllowedHeadingDigest,
  kAllowedHeadingSize,
  kAllowedHeadingDate,
  kAllowedHeadingNote,
  kAllowedCount,
  kRemovedLine,
  kNotADigest,
  kNothingRemoved,
  kDisallowFailedCount,
  kMarkedSafeHeading,
  kMarkedSafeTotal,
  kMarkedSafeTotalHidden,
  kExcludedTotal,
  kExplainAllowed,
  kMarkedSafeRow,
  // Archives.
  kBadByteCount,
  kScannedArchives,
  kArchiveNotFullyRead,
  kScanIncompleteArchives,
  kOutcomeArchive,
  kOutcomeArchivePartly,
  kArchiveMembers,
  kArchiveNoMembers,
  kArchiveMemberLine,
  kMemberPercent,
  kArchiveMemberHint,
  kCannotRateMember,
};

// The wording of `id`; "{name}" stands where a value goes.
std::string_view CliWording(CliText id, Language language);
// The wording with its values filled in.
std::string CliSays(CliText id, Language language, std::initializer_list<Slot> slots = {});

// Why a rating stopped where it did, in a line.
std::string_view OutcomeText(RatingOutcome outcome, Language language);
// What a rule looks for, as the rule table says it in each language.
std::string_view RuleText(const RuleInfo& rule, Language language);
// A level for a person ("low", "中"); empty for kNone.
std::string_view CliLevelText(Level level, Language language);

}  // namespace drevlin
