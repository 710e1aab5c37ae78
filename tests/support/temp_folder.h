#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_separator.h"

namespace drevlin::testing {

// `relative`, written with '/', in the system's form (the separator the
// scan prints), so expected paths read the same on both systems.
inline std::string Native(std::string relative) {
  for (char& c : relative) {
    if (c == '/') c = kPathSeparator;
  }
  return relative;
}

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes away (rights are given back first, so even
// read-only trees are cleaned up, and trees of any depth or path length).
class TempFolder {
 public:
  TempFolder();
  // A fresh folder inside `parent` (on its file system).
  explicit TempFolder(const std::filesystem::path& parent);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as a text with a trailing separator.
  std::string Slash() const { return WithTrailingSeparator(path_.string()); }
  // `relative` (written with '/') inside the folder, as the scan spells it.
  std::string Slash(std::string_view relative) const { return Slash() + Native(std::string(relative)); }

  // Writes `bytes` to `relative` (creating its folders) and returns its path.
  std::filesystem::path Write(std::string_view relative, const std::vector<std::uint8_t>& bytes) const;
  std::filesystem::path Write(std::string_view relative, std::string_view text) const;

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace drevlin::testing
