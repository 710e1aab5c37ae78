#include "platform/write_file.h"

#include "platform/folder_listing.h"
#include "platform/replacing_file.h"

namespace drevlin {

std::error_code WriteFileReplacing(const std::string& folder, std::string_view name,
                                   std::span<const std::uint8_t> bytes) {
  std::error_code error;
  const auto opened = OpenedFolder::Open(folder.empty() ? std::string(".") : folder, error);
  if (!opened) return error;
  auto file = ReplacingFile::Create(*opened, name, error);
  if (!file) return error;
  file->Write(bytes);
  return file->Commit();
}

}  // namespace drevlin
