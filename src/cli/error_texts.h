#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"
#include "scan/quarantine_note.h"
#include "scan/quarantine_vault.h"

// How drevlin-scan words the core's errors and the quarantine's notes, in
// English.
namespace drevlin::cli {

// Whether the paths in a text are escaped for a terminal (or left exact, as
// JSON carries them).
enum class PathsIn { kTerminal, kJson };

// "cannot open /x: Permission denied", or the kind of failure in words,
// with the system's own words where it gives some.
std::string ErrorText(const Error& error, PathsIn paths = PathsIn::kTerminal);
// The same for an error of opening the quarantine, with who owns a folder or
// manifest refused for its owner or mode.
std::string ErrorText(const Error& error, const RefusedOwner& refused);
// The English for one kind of error and one kind of note ("{path}" and the
// like stand where the values go).
std::string_view ErrorKindText(ErrorKind kind);
std::string_view NoteKindText(NoteKind kind);
// What opening the quarantine found or settled, in a sentence.
std::string NoteText(const QuarantineNote& note);

}  // namespace drevlin::cli
