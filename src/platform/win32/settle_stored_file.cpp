#include <string>

#include "platform/checked_move.h"
#include "platform/folder_handle.h"

namespace drevlin {

// A stored file keeps the access rules the store gave it when it was made;
// only its size and SHA-256 are taken here.
std::error_code SettleStoredFile(const FolderHandle& store, std::string_view storedName, StoredFile& kept) {
  std::error_code error;
  const auto bytes = store.ReadFile(storedName, error);
  if (!bytes) return error;
  kept.size = bytes->size();
  kept.digest = Sha256Of(*bytes);
  return {};
}

}  // namespace drevlin
