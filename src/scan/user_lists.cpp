/*
 * Loads the user's allow-list and exclusions and hands them to a scan's options. Each list is read
 * on its own, so a failure of one is noted in notUsed and leaves the other in force. The list
 * pointers start out at empty lists, which is why ApplyTo can dereference them even after a failed
 * load.
 */
#include "scan/user_lists.h"

#include <system_error>
#include <utility>

#include "platform/config_folder.h"
#include "scan/scan_options.h"

namespace drevlin {

void UserLists::ApplyTo(ScanOptions& options) const {
  options.rating.allowed = allowed->Empty() ? nullptr : allowed;
  options.exclusions = exclusions->Empty() ? nullptr : exclusions;
}

UserLists LoadUserListsIn(const Folder& config, const std::string& configPath) {
  UserLists lists;
  RefusedOwner refused;
  if (auto allowed = ReadAllowList(config, configPath, &refused); allowed) {
    lists.skipped = allowed->Skipped();
    lists.allowed = std::make_shared<AllowList>(std::move(allowed).value());
  } else {
    lists.notUsed.push_back({std::move(allowed).error(), refused});
  }
  // Cleared so that an owner noted for the allow-list is not reported with the exclusions' error.
  refused = {};
  if (auto exclusions = ReadExclusions(config, configPath, &refused); exclusions) {
    // A reference into the list just read, so its lines are copied out before the list is moved
    // from below.
    const auto& skipped = exclusions->Skipped();
    lists.skipped.insert(lists.skipped.end(), skipped.begin(), skipped.end());
    lists.exclusions = std::make_shared<Exclusions>(std::move(exclusions).value());
  } else {
    lists.notUsed.push_back({std::move(exclusions).error(), refused});
  }
  return lists;
}

UserLists LoadUserLists() {
  RefusedOwner refused;
  auto config = OpenConfigFolder(ConfigOpen::kExisting, &refused);
  if (!config) {
    UserLists none;
    // No folder yet (or no home to hold one) is no list; anything else is
    // said, once for both.
    if (!config.error().Is(std::errc::no_such_file_or_directory) && !config.error().Is(ErrorKind::kNoHomeFolder)) {
      none.notUsed.push_back({std::move(config).error(), refused});
    }
    return none;
  }
  return LoadUserListsIn(*config, ConfigFolderPath().value_or(std::string()));
}

}  // namespace drevlin
