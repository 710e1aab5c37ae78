#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dialog/held_work.h"
#include "scan/quarantine_delete.h"
#include "scan/quarantine_restore.h"
#include "text/held_texts.h"

// What the 隔离区 dialog shows and says, in both windows: the files the
// quarantine holds, in the order asked for, and what a restore did.
namespace drevlin {

// The list's columns: stored name, when (local time), percent, original path.
inline constexpr HeldText kHeldHeadings[] = {HeldText::kStoredHeading, HeldText::kTimeHeading,
                                             HeldText::kPercentHeading, HeldText::kOriginalHeading};
inline constexpr int kHeldColumnCount = 4;

enum class HeldOrder { kPercent, kNewest };

// The records held, highest percent first or newest first (ties keep the
// order they were taken in).
std::vector<QuarantineRecord> SortedHeld(std::vector<QuarantineRecord> held, HeldOrder order);

// The text of column `column` of a held record: the time in local time,
// the stored name marked when its file is `gone`.
std::string HeldColumnText(const QuarantineRecord& record, int column, bool gone, Language language);

// A held record's tooltip: its original path and, for an archive, the
// member findings it was taken for (percent and name, highest first), at
// most `maxListed` of them, with the number left out.
std::string HeldToolTipText(const QuarantineRecord& record, Language language, std::size_t maxListed = 20);

// `seconds` since 1970 UTC as the local time, "2024-05-01 20:00:00".
std::string LocalTimeText(std::int64_t seconds);

// The stored names of the held records whose file is gone, from the notes.
std::vector<std::string> GoneStoredNames(const QuarantineListing& listing);

// The dialog's status line: how many files the folder holds (those whose
// file is gone said apart), or why it cannot be read.
std::string HeldSummaryText(const QuarantineListing& listing, Language language);

// The warning line under the list: how many notes of each kind the listing
// brought (lines skipped, files gone, moves cut short); empty for none.
std::string NotesLineText(const std::vector<QuarantineNote>& notes, Language language);
// Every note, a sentence a line.
std::string NotesWholeText(const std::vector<QuarantineNote>& notes, Language language);

// Where a restore was to put the files: where they came from, or a folder
// the user chose.
enum class RestoreTarget { kOriginal, kChosenFolder };

// What a restore did: how many files went back and, for each that did not,
// its stored name, where it was to go and why (at most 20 listed), then
// what opening the quarantine settled or found damaged.
std::string RestoreResultText(const RestoreRun& run, RestoreTarget target, Language language);

// A restore failure in the window's language.
std::string RestoreReasonText(const Error& error, RestoreTarget target, Language language);

// What 永久删除 (or, `dropped`, 移除记录) did: how many files were deleted
// (records dropped) and, for each that was not, its stored name and why (at
// most 20 listed), then what opening the quarantine settled or found
// damaged.
std::string DeleteResultText(const DeleteRun& run, bool dropped, Language language);

// What 标记为安全 did: how many files were marked, then, when they were,
// what their restore did (RestoreResultText) and, for files it could not
// give back, that they stay marked; or why the list could not be changed
// (and so nothing was restored).
std::string MarkSafeResultText(const HeldWork::Marking& marking, const RestoreRun* restore, Language language);
std::string MarkSafeQuestionText(std::size_t count, Language language);

// The question before 永久删除 and before 移除记录, naming the count.
std::string DeleteQuestionText(std::size_t count, Language language);
std::string DropQuestionText(std::size_t count, Language language);

}  // namespace drevlin
