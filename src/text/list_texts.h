#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "scan/allow_list.h"
#include "scan/list_line.h"
#include "scan/user_lists.h"
#include "text/failure_texts.h"
#include "text/language.h"

// What a person is told of the user's own lists (allowed.txt, excluded.txt)
// in either language, by every front end: a list a scan goes without, a
// line it skipped, the words a file marked safe is shown with.
namespace drevlin {

// Why a line of a list was skipped ("it does not begin with a SHA-256 ...").
std::string_view ListLineFaultText(ListLineFault fault, Language language);

// "<list>: line <n> is skipped: <why>", the path escaped for a screen.
std::string SkippedLineText(const SkippedLine& skipped, Language language);

// A list the scan goes without, why, and that the scan shows more for it.
std::string ListNotUsedText(const ListNotUsed& notUsed, Language language);

// What a window says after a scan of the lists it went without (each with
// its reason) and the lines it skipped (at most `maxListed`, then how many
// more); empty when there is nothing to say.
std::string ListNotesText(std::span<const ListNotUsed> notUsed, std::span<const SkippedLine> skipped,
                          Language language, std::size_t maxListed = kMaxListedInBox);

// When and why a file was marked safe, as its entry says: "marked safe on
// 2026-01-02: old printer", or as much of that as the entry gives. The
// note escaped for a screen.
std::string MarkedSafeText(const AllowEntry& entry, Language language);

}  // namespace drevlin
