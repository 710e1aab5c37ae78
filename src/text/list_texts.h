#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scan/list_line.h"
#include "scan/user_lists.h"
#include "text/failure_texts.h"
#include "text/language.h"

// How the user's lists (allowed.txt, excluded.txt) are said to a person
// when something in them is not used, in either language.
namespace drevlin {

// Why a line was skipped ("it does not begin with a SHA-256 ...").
std::string_view LineFaultText(ListLineFault fault, Language language);

// One skipped line: its list's path, its number and why.
std::string SkippedLineText(const SkippedLine& line, Language language);

// A list not used: which, and why (the owner of one refused for it).
std::string ListFaultText(const UserListFault& fault, Language language);

// Everything loading the lists found to say, a paragraph of it: each list
// not used, then the lines skipped (at most `maxListed`, with how many more
// there were); empty when there is nothing.
std::string UserListNotesText(const UserListNotes& notes, Language language,
                              std::size_t maxListed = kMaxListedInBox);

}  // namespace drevlin
