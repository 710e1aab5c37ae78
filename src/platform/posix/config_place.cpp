#include <cstdlib>

#include "platform/config_folder.h"
#include "platform/home_folder.h"

namespace drevlin {

std::optional<ConfigPlace> ConfigFolderPlace() {
  // The standard for these folders has a relative setting ignored.
  if (const char* set = std::getenv("XDG_CONFIG_HOME"); set != nullptr && set[0] == '/') {
    return ConfigPlace{set, "drevlin"};
  }
  auto home = HomeFolder();
  if (!home) return std::nullopt;
  if (home->empty() || home->back() != '/') *home += '/';
  return ConfigPlace{*home + ".config", "drevlin"};
}

}  // namespace drevlin
