#include "platform/write_file.h"

#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/folder_temp_file.h"

namespace drevlin {

std::error_code WriteFileReplacing(const std::string& folder, std::string_view name,
                                   std::span<const std::uint8_t> bytes) {
  const auto opened = Folder::Open(folder.empty() ? std::string(".") : folder);
  if (!opened) return CodeOf(opened.error());
  auto file = FolderTempFile::Create(*opened, name);
  Status done = file ? file->WriteAll(bytes) : Status(file.error());
  if (done) done = file->Commit(name, /*replace=*/true);
  return done ? std::error_code() : CodeOf(done.error());
}

}  // namespace drevlin
