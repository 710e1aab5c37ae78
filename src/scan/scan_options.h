#pragma once

#include <memory>
#include <vector>

#include "platform/file_identity.h"
#include "platform/folder.h"
#include "scan/rate_entry.h"

namespace drevlin {

class Exclusions;

// What a scan is asked to do: how far the walk goes, how many threads rate,
// what is kept and written.
struct ScanOptions {
  // The window writes tolbrin.log after every scan; the terminal scan only
  // when asked to.
  bool writeLog = true;
  // Folders the walk never enters, by identity, wherever they sit in the
  // tree (the quarantine folder).
  std::vector<FolderId> skipFolders;
  // Whether links may lead onto other file systems and the walk may enter
  // the kernel's virtual file systems (proc, sysfs, devtmpfs, ...). Without
  // it the walk stays on the file systems of the scanned tree: a link to a
  // folder is followed only within the file system it sits on, and a file
  // system mounted inside the tree is entered, unless it is a kernel one,
  // only where no link led on the way down from the scanned folder.
  bool crossFileSystems = false;
  // How many threads rate files while the walk goes on; 1 rates in the
  // walk's own thread. The outcome is the same for any number.
  int jobs = 1;
  // Whether findings are kept in the list. Without, each is only counted and
  // reported to the observer, so a scan's memory does not grow with them.
  bool keepFindings = true;
  // How each file is rated besides its bytes: archives opened (within
  // which limits), and what the user marked safe.
  EntryRules rating;
  // Findings kept from the list as marked safe are kept apart, to be shown
  // as such (Allowed()).
  bool keepAllowed = false;
  // Paths below the scanned folder the user wants left alone: such a
  // folder is not entered, such a file not opened.
  std::shared_ptr<const Exclusions> exclusions;
};

}  // namespace drevlin
