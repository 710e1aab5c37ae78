// Writes the tree the Windows end-to-end tests and the screenshot scan, on
// the Linux side, where Wine then sees it: listed files under Chinese,
// emoji and Korean names, a hidden and a read-only one (Wine shows a leading
// '.' as hidden and a missing write bit as read-only, as the Linux build
// does), one behind a path of over 300 characters, and plain files.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pe_image_builder.h"

namespace fs = std::filesystem;
using drevlin::testing::PeImageBuilder;

namespace {

void Write(const fs::path& root, const std::string& relative, const std::vector<std::uint8_t>& bytes) {
  const fs::path target = root / relative;
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_scan_tree FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  const auto dropper = PeImageBuilder::Dropper().Build();
  const auto typical = PeImageBuilder::Typical().Build();
  const auto signed_ = PeImageBuilder::Dropper().VersionInfo(0x0804, 1200, u"示例软件公司").Build();
  Write(root, "setup.exe", dropper);
  Write(root, "tools/更新程序.exe", dropper);
  Write(root, "tools/viewer.exe", typical);
  Write(root, "vendor/安装.exe", signed_);
  Write(root, "intl/表情😀 한국어.exe", dropper);
  Write(root, "intl/€uro.exe", typical);
  Write(root, ".hidden.exe", typical);
  Write(root, "readonly.exe", typical);
  ::chmod((root / "readonly.exe").c_str(), 0444);
  std::string deep = "deep";
  while (deep.size() < 300) deep += "/" + std::string(60, 'd');
  Write(root, deep + "/far.exe", dropper);
  for (int i = 0; i < 6; ++i) {
    const std::string text = "plain text, not an image";
    Write(root, "docs/note" + std::to_string(i) + ".txt", std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  return 0;
}
