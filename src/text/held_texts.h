#pragma once

#include <cstdint>
#include <string_view>

#include "text/language.h"

namespace drevlin {

// Every text the 隔离区 view shows, in both windows: its title, commands,
// orders and headings, the lines above and under the list, the questions,
// and what a restore or delete did. Rows with "{1}", "{2}" take values
// through Fill.
enum class HeldText : std::uint8_t {
  kTitle,
  kRestore,
  kRestoreTo,
  kDelete,
  kDropRecords,
  kOpenFolder,
  kClose,
  kByPercent,
  kByTime,
  kRestorePickerTitle,
  kStoredHeading,
  kTimeHeading,
  kPercentHeading,
  kOriginalHeading,
  kGoneMark,
  kRestoreIntoQuarantine,
  kReading,
  kNoThread,
  kWaiting,
  // The line above the list.
  kCannotRead,         // {1} why
  kHolds,              // {1} the folder, {2} how many
  kGoneApart,          // {1} how many
  // The notes line under the list: "注意：" then the parts, joined.
  kNotesStart,
  kNotesJoin,
  kNotesEnd,
  kNotesGone,          // {1}
  kNotesSkipped,       // {1}
  kNotesUnsettled,     // {1}
  kNotesSettled,       // {1}
  kNotesTemporary,     // {1}
  // Restores and deletes.
  kChosenFolderHasIt,
  kOriginalHasIt,
  kCannotDelete,       // {1} why
  kRecordsDropped,     // {1}
  kFilesDeleted,       // {1}
  kRecordsNotDropped,  // {1}
  kFilesNotDeleted,    // {1}
  kDeleteQuestion,     // {1}
  kDropQuestion,       // {1}
  kCannotRestore,      // {1} why
  kRestored,           // {1}
  kRestoreStopped,     // {1} not tried
  kNotRestored,        // {1}
  kMoreNotes,          // {1}
  // A held archive's tooltip: the member findings it was taken for.
  kMembersHeading,
  kMoreMembers,        // {1}
  // 标记为安全 of a stored file.
  kMarkSafe,
  kMarkSafeQuestion,   // {1}
  kMarkedSafe,         // {1}
  kCannotMarkSafe,     // {1} why
  kMarkKept,
  kLast = kMarkKept,
};

// The text of `id` in `language`.
std::string_view TextOf(HeldText id, Language language);

}  // namespace drevlin
