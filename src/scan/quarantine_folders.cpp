/*
 * Tells whether a folder met on a walk is a quarantine folder, and whether a path leads into one
 * of several known ones by climbing its resolved form.
 */
#include "scan/quarantine_folders.h"

#include <algorithm>
#include <system_error>

#include "platform/path_separator.h"
#include "platform/resolved_path.h"
#include "scan/quarantine_manifest.h"
#include "scan/quarantine_vault.h"

namespace drevlin {

bool IsQuarantineFolder(const Folder& folder, std::string_view name) {
  if (name != kQuarantineFolderName) return false;
  const auto manifest = folder.Look(kManifestName);
  return manifest && manifest->kind == EntryKind::kFile;
}

bool InsideQuarantine(const std::string& path, const std::vector<FolderId>& quarantines) {
  if (quarantines.empty()) return false;
  auto resolved = ResolvedPath(path);
  std::string at = resolved ? std::move(resolved).value() : std::string();
  while (!at.empty()) {
    // A folder that cannot be identified is passed over, and the climb goes on above it.
    if (const auto id = IdentifyFolder(WithTrailingSeparator(at))) {
      if (std::find(quarantines.begin(), quarantines.end(), *id) != quarantines.end()) return true;
    }
    const std::string_view above = SplitLastName(at).first;
    // The top: a root ("/", "C:\") is its own folder above.
    if (above.empty() || above.size() >= at.size()) break;
    // `above` points into `at`, so it is copied before `at` changes.
    at = std::string(above);
  }
  return false;
}

}  // namespace drevlin
