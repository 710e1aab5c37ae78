#include "platform/folder_temp_file.h"

#include <system_error>

#include "platform/temp_name.h"

namespace drevlin {

// A free name of the stem, found by trying: each system's CreateNamed
// refuses a name that is taken, so no other entry is ever opened.
Result<FolderTempFile> FolderTempFile::Create(const Folder& folder, std::string_view stem,
                                              std::optional<std::uint32_t> mode) {
  TempNames names;
  for (int attempt = 0; attempt < TempNames::kAttempts; ++attempt) {
    auto made = CreateNamed(folder, names.Next(stem), mode);
    if (made || !made.error().Is(std::errc::file_exists)) return made;
  }
  return Error::System(std::make_error_code(std::errc::file_exists), Operation::kCreate);
}

}  // namespace drevlin
