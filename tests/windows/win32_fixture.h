#pragma once

#include <string>

namespace drevlin::testing {

// Wine's drive for the whole Linux file system; C: is another volume.
inline constexpr char kOtherVolume[] = "Z:\\tmp\\";

// A fresh folder under the Windows temporary folder, as a UTF-8 path ending
// with '\', removed with all it holds (through `\\?\` paths, so long ones
// too) when the object goes away.
// Whether anything (a file, folder or link) has the name `path`.
bool EntryExists(const std::string& path);

class WinTempFolder {
 public:
  WinTempFolder();
  // The same under the folder `parent` (ending with '\'), such as a
  // folder on another drive.
  explicit WinTempFolder(const std::string& parent);
  ~WinTempFolder();
  WinTempFolder(const WinTempFolder&) = delete;
  WinTempFolder& operator=(const WinTempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Writes `bytes` as `relative` ('\'-separated, folders made as needed)
  // and returns the file's path.
  std::string Write(const std::string& relative, std::string_view bytes) const;

 private:
  std::string path_;
};

}  // namespace drevlin::testing
