/*
 * Opens the folder, then creates, writes and commits a temporary file there, returning the first
 * failure.
 */
#include "platform/write_file.h"

#include "platform/folder.h"
#include "platform/folder_temp_file.h"

namespace drevlin {

Status WriteFileReplacing(const std::string& folder, std::string_view name, std::span<const std::uint8_t> bytes) {
  const auto opened = Folder::Open(folder.empty() ? std::string(".") : folder);
  if (!opened) return opened.error();
  auto file = FolderTempFile::Create(*opened, name);
  Status done = file ? file->WriteAll(bytes) : Status(file.error());
  // A failed create or write skips the commit, so the name is replaced only after a complete
  // write.
  if (done) done = file->Commit(name, /*replace=*/true);
  return done;
}

}  // namespace drevlin
