/*
 * Locates the user's configuration folder and opens it for use. Opening goes from the base to the
 * child relative to that open base, then to the ownership check, and a Folder comes back only when
 * all three succeed. The joined path text is there for errors and the refusal.
 */
#include "platform/config_folder.h"

#include <utility>
#include <system_error>

#include "platform/create_folder.h"
#include "platform/path_separator.h"

namespace drevlin {

std::optional<std::string> ConfigFolderPath() {
  auto place = ConfigFolderPlace();
  if (!place) return std::nullopt;
  return WithTrailingSeparator(std::move(place->base)) + std::string(place->name);
}

Result<Folder> OpenConfigFolder(ConfigOpen open, RefusedOwner* refused) {
  const auto place = ConfigFolderPlace();
  if (!place) return Error::Of(ErrorKind::kNoHomeFolder);
  const std::string path = WithTrailingSeparator(place->base) + std::string(place->name);
  auto base = Folder::Open(place->base, Hold::kPinned);
  // Only a missing base is made; other failures return below. CreateFolder also succeeds when
  // another process made it meanwhile.
  if (!base && open == ConfigOpen::kCreate && base.error().Is(std::errc::no_such_file_or_directory)) {
    // A fresh account may have no ~/.config yet: only that one folder is
    // made, private as the standard for it asks.
    if (Status made = CreateFolder(place->base, 0700); !made) return std::move(made).error();
    base = Folder::Open(place->base, Hold::kPinned);
  }
  if (!base) return base.error().During(Operation::kOpen, place->base);

  // Result has no default constructor, so this error holds the place until either branch assigns.
  Result<Folder> folder = Error::Of(ErrorKind::kSystem);
  if (open == ConfigOpen::kCreate) {
    // Made when missing; a link of that name is not followed.
    folder = base->MakeChild(place->name, 0700);
    if (!folder && folder.error().Is(ErrorKind::kFolderOnPathIsLink)) {
      return Error::Of(ErrorKind::kListIsLink, Operation::kCreate, path);
    }
  } else {
    folder = base->OpenFolder(std::string(place->name), Links::kNoFollow);
    if (!folder) {
      // Looking only picks the error: a missing folder keeps its no_such_file_or_directory.
      const auto look = base->Look(place->name);
      if (look && look->kind == EntryKind::kLink) return Error::Of(ErrorKind::kListIsLink, Operation::kOpen, path);
    }
  }
  if (!folder) return folder.error().During(open == ConfigOpen::kCreate ? Operation::kCreate : Operation::kOpen, path);
  // Asked of the opened folder, not its path, so the answer concerns the one returned.
  const auto ownership = folder->OwnershipOf({});
  if (!ownership) return ownership.error().During(Operation::kRead, path);
  if (auto refusal = RefusedOwnership(*ownership, path, refused, kUserListRefusal)) return std::move(*refusal);
  return folder;
}

}  // namespace drevlin
