#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/folder.h"
#include "platform/owner_check.h"
#include "scan/allow_list.h"
#include "scan/exclusions.h"
#include "scan/list_line.h"

namespace drevlin {

struct ScanOptions;

// One of the user's lists a scan goes without, and why: refused (a link,
// other hard links, another user's, open to others' writes) or unreadable.
// A configuration folder refused is said once, for both lists.
struct ListNotUsed {
  Error error;           // its path names the list or the configuration folder
  RefusedOwner refused;  // who owns it, when refused for its owner or mode
};

// The user's allow-list and exclusions as every front end's scan takes
// them, with what a person should be told of them. A list that cannot be
// used counts as empty: the scan then shows more, never less.
struct UserLists {
  std::shared_ptr<AllowList> allowed = std::make_shared<AllowList>();
  std::shared_ptr<Exclusions> exclusions = std::make_shared<Exclusions>();
  std::vector<ListNotUsed> notUsed;
  // Damaged lines of both (allowed.txt's first), each skipped; the rest of
  // its list counts.
  std::vector<SkippedLine> skipped;

  // Puts both lists into `options`; the allow-list only when it holds an
  // entry, so a scan with nothing marked safe hashes nothing.
  void ApplyTo(ScanOptions& options) const;
};

// Reads both of the user's lists from the configuration folder, which is
// never made here: none is no list.
UserLists LoadUserLists();

// The same from `config`, the configuration folder at `configPath`.
UserLists LoadUserListsIn(const Folder& config, const std::string& configPath);

}  // namespace drevlin
