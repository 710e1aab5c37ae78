#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/folder.h"
#include "platform/owner_check.h"

namespace drevlin {

// Where the user's configuration folder lies: the folder that holds it and
// its own name there. Each system's file says.
struct ConfigPlace {
  std::string base;       // the user's folder for configuration, trusted as named
  std::string_view name;  // the program's folder in it
};

// "drevlin" in $XDG_CONFIG_HOME (an absolute path; a relative one is not
// used), else in ~/.config; "Drevlin" in %APPDATA% on Windows. nullopt when
// there is nowhere to put it (no home folder).
std::optional<ConfigPlace> ConfigFolderPlace();

// The configuration folder's whole path, or nullopt as above.
std::optional<std::string> ConfigFolderPath();

// Whether OpenConfigFolder makes a missing folder.
enum class ConfigOpen : std::uint8_t {
  kExisting,  // a missing folder fails with no_such_file_or_directory: reading makes nothing
  kCreate,    // made (0700; its base too, when that one folder is missing)
};

// The configuration folder, opened without following a link of its own
// name (kListIsLink); the base is trusted as named, as a home folder is.
// Refused like the quarantine folder when another user owns it or others
// may write to it (kListOwnedByOther, kListOpenToOthers; `refused` is told
// who owns it), since what it holds decides what a scan shows.
// kNoHomeFolder when there is nowhere to put it.
Result<Folder> OpenConfigFolder(ConfigOpen open, RefusedOwner* refused = nullptr);

}  // namespace drevlin
