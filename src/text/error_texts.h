#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"
#include "scan/quarantine_note.h"
#include "scan/quarantine_vault.h"
#include "text/language.h"

// How the core's errors and the quarantine's notes are said to a person, in
// either language: one row per kind with both wordings, and one composer,
// "cannot <verb> <path>: <reason>" / "无法<verb> <path>：<reason>".
namespace drevlin {

// Whether the paths in a text are escaped for a screen, or left exact (as
// a JSON document carries them, escaped by its own rules).
enum class PathsIn : std::uint8_t { kScreen, kExact };

// The wording of one kind of error and one kind of note, "{path}", "{line}"
// and "{stored}" standing where the values go. kSystem's is the words for a
// system error of no known kind.
std::string_view ErrorKindText(ErrorKind kind, Language language);
std::string_view NoteKindText(NoteKind kind, Language language);

// Why it failed, without what was being done to which path: our own words
// for the failures people meet, then the system's words in brackets; the
// system's words alone in English where they already say it plainly.
std::string ReasonText(const Error& error, Language language, PathsIn paths = PathsIn::kScreen);

// The whole error: what was being done to which path, then why
// ("cannot open /x: Permission denied", "无法打开 /x：没有权限 (...)").
std::string ErrorText(const Error& error, Language language, PathsIn paths = PathsIn::kScreen);
// The same for an error of opening the quarantine or one of the user's
// lists, with who owns a folder or file refused for its owner or mode.
std::string ErrorText(const Error& error, const RefusedOwner& refused, Language language);

// What opening the quarantine found or settled, in a sentence.
std::string NoteText(const QuarantineNote& note, Language language);

}  // namespace drevlin
