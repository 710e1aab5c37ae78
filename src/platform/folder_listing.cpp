#include "platform/folder_listing.h"

#include <utility>

namespace drevlin {

// The whole listing, on top of each system's listing in pieces.
std::vector<FolderEntry> OpenedFolder::List(std::error_code& error) const {
  std::vector<FolderEntry> entries;
  auto listing = FolderListing::Open(*this, error);
  if (!listing) return entries;
  FolderEntry entry;
  while (listing->Next(entry, error)) entries.push_back(std::move(entry));
  return entries;
}

}  // namespace drevlin
