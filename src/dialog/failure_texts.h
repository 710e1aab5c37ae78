#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/error.h"
#include "scan/quarantine_note.h"
#include "scan/quarantine_vault.h"

namespace drevlin {

struct ScanSummary;

// Why an operation failed, in the window's language: a short Chinese reason
// for the failures users meet (no permission, a read-only or full disk, a
// folder in the way, ...) followed by the system's own words in brackets.
std::string ReasonText(const std::error_code& error);

// The core's error in the window's language: what failed in Chinese, with
// the system's own words in brackets where it gives some, after what was
// being done to which path when the error names one ("无法打开 /x：...").
std::string ErrorText(const Error& error);
// The same for an error of opening the quarantine, with who owns a folder or
// manifest refused for its owner or mode.
std::string ErrorText(const Error& error, const RefusedOwner& refused);
// The Chinese for one kind of error and one kind of note ("{path}" and the
// like stand where the note's or error's values go).
std::string_view ErrorKindText(ErrorKind kind);
std::string_view NoteKindText(NoteKind kind);
// What opening the quarantine found or settled, in a sentence.
std::string NoteText(const QuarantineNote& note);

// The message shown when the folder to scan could not be opened at all,
// and the status line then (no "扫描完成!": nothing was scanned).
std::string ScanFailedText(std::string_view folder, const std::error_code& error);
std::string ScanFailedStatus(const std::error_code& error);

// The message shown after a scan whose log could not be written: the log's
// whole path and the reason.
std::string LogFailedText(std::string_view logPath, const std::error_code& error);

// One entry of a list of failures: what failed and why.
struct FailureLine {
  std::string path;
  std::string reason;
};

// How many entries a box lists (a failure takes two lines, a note about as
// many): with its other lines the box stays within a 900-pixel screen at
// 150 % scaling however much failed; how many more there were is said after
// them.
inline constexpr std::size_t kMaxListedInBox = 8;

// The lines of a failure list, each path with its reason indented below it,
// then how many of `total` were left out ("……另有 N 个"): callers list at
// most kMaxListedInBox, so a box stays on the screen however much failed.
std::string FailureList(const std::vector<FailureLine>& listed, std::size_t total);

// Shown after "扫描完成!" when the walk could not read some files or folders:
// how many of each (a zero left out), then each path and why.
std::string IncompleteScanText(const ScanSummary& summary, std::size_t maxListed = kMaxListedInBox);

// Shown when a file manager could not be started to show `folder`.
std::string OpenFolderFailedText(std::string_view folder, std::string_view reason);

}  // namespace drevlin
