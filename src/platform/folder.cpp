#include "platform/folder.h"

#include "platform/folder_temp_file.h"

namespace drevlin {

// The whole listing, on top of each system's listing in pieces.
Result<std::vector<std::string>> Folder::Names() const {
  std::vector<std::string> names;
  auto listing = Folder::Listing::Open(*this);
  if (!listing) return std::move(listing).error();
  FolderEntry entry;
  for (;;) {
    auto more = listing->Next(entry);
    if (!more) return std::move(more).error();
    if (!*more) return names;
    names.push_back(std::move(entry.name));
  }
}

// The same on every system, over each one's temporary file.
Status Folder::ReplaceFile(std::string_view name, std::span<const std::uint8_t> bytes, std::uint32_t mode) const {
  auto temp = FolderTempFile::Create(*this, kWriteTempStem, mode);
  if (!temp) return std::move(temp).error();
  if (auto written = temp->WriteAll(bytes); !written) return written;
  return temp->Commit(name, /*replace=*/true);
}

}  // namespace drevlin
