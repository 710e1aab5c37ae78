#include "platform/write_file.h"

#include "platform/path_separator.h"
#include "platform/temp_file.h"

namespace drevlin {

std::error_code WriteFileReplacing(const std::string& folder, std::string_view name,
                                   std::span<const std::uint8_t> bytes) {
  std::error_code error;
  auto temp = TempFile::Create(folder, name, 0666, error);
  if (!temp) return error;
  if ((error = temp->WriteAll(bytes))) return error;
  std::string finalPath = WithTrailingSeparator(folder.empty() ? std::string(".") : folder);
  finalPath += name;
  return temp->Commit(finalPath, /*replace=*/true);
}

}  // namespace drevlin
