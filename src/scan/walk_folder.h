#pragma once

#include <cstddef>
#include <string>
#include <system_error>

namespace drevlin {

class Folder;
class ScanObserver;
class ScanSession;
class WorkBuffer;

// How many folders of the walk's way down keep a handle open at most; the
// others are opened again on the way back up.
inline constexpr std::size_t kOpenFolderBudget = 32;

// Rates every file under `folderPath` (which ends with the separator),
// recursively, counting and listing into `session` and reporting each step
// to `observer`, until the session is asked to stop. Always returns 0.
//
// Each folder is walked at most once per scan, whatever links lead to it,
// and the session's options say how far links and mounted file systems may
// lead. Entries are opened relative to their folder's handle, so neither
// depth nor path length limits the walk; only regular files are opened.
// Whatever cannot be read (a file, a folder, or the rest of a folder) is
// recorded in the session with its reason.
int WalkFolder(const std::string& folderPath, WorkBuffer& buffer, ScanSession& session, ScanObserver& observer);
// The same from `folder`, the scanned folder opened beforehand: the walk
// reaches everything through that handle, never by `folderPath` (which
// only names what it finds).
int WalkFolder(const Folder& folder, const std::string& folderPath, WorkBuffer& buffer, ScanSession& session,
               ScanObserver& observer);

// The reason recorded for a folder that was moved or replaced while the
// walk was inside it, so that the rest of it could not be reached again.
std::error_code FolderChangedError();

}  // namespace drevlin
