#include "scan/user_lists.h"

#include <system_error>

#include "platform/config_folder.h"

namespace drevlin {

UserLists LoadUserLists() {
  UserLists lists;
  RefusedOwner refused;
  auto config = OpenConfigFolder(ConfigOpen::kExisting, &refused);
  if (!config) {
    // No folder yet, or nowhere to put one: the user has no lists.
    const Error& why = config.error();
    if (!why.Is(std::errc::no_such_file_or_directory) && !why.Is(ErrorKind::kNoHomeFolder)) {
      lists.notes.faults.push_back({UserList::kBoth, why, refused});
    }
    return lists;
  }
  const std::string configPath = ConfigFolderPath().value_or(std::string());

  refused = {};
  if (auto allowed = ReadAllowList(*config, configPath, &refused); !allowed) {
    lists.notes.faults.push_back({UserList::kAllowed, allowed.error(), refused});
  } else {
    lists.notes.skipped = allowed->Skipped();
    if (!allowed->Empty()) lists.allowed = std::make_shared<const AllowList>(std::move(allowed).value());
  }

  refused = {};
  if (auto excluded = ReadExclusions(*config, configPath, &refused); !excluded) {
    lists.notes.faults.push_back({UserList::kExcluded, excluded.error(), refused});
  } else {
    const auto& skipped = excluded->Skipped();
    lists.notes.skipped.insert(lists.notes.skipped.end(), skipped.begin(), skipped.end());
    if (!excluded->Empty()) lists.exclusions = std::make_shared<const Exclusions>(std::move(excluded).value());
  }
  return lists;
}

}  // namespace drevlin
