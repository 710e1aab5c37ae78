#pragma once

#include <string>

#include "platform/error.h"
#include "scan/descriptor_shares.h"

namespace drevlin {

class Folder;
class ScanSink;
class WorkBuffer;
struct ScanOptions;

// Walks everything under `folder`, the scanned folder opened beforehand,
// recursively, handing each regular file to the per-file pipeline (which
// rates it with `buffer` and its workers) and reporting every step to
// `sink` in the order met, until the sink says to stop. The walk reaches
// everything through `folder`, never by `folderPath` (which ends with the
// separator and only names what it finds).
//
// Each folder is walked at most once per scan, whatever links lead to it,
// and `options` say how far links and mounted file systems may lead, which
// folders are never entered and how many threads rate. Entries are opened
// relative to their folder's handle, so neither depth nor path length
// limits the walk; at most kOpenFolderBudget folders of the way down keep
// their handles. Whatever cannot be read (a file, a folder, or the rest of
// a folder) is reported to the sink with its reason.
void WalkFolder(const Folder& folder, const std::string& folderPath, WorkBuffer& buffer, const ScanOptions& options,
                ScanSink& sink);

// The reason recorded for a folder that was moved or replaced while the
// walk was inside it, so that the rest of it could not be reached again.
Error FolderChangedError();

}  // namespace drevlin
