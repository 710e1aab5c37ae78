// Writes the tree of archives the Windows end-to-end test scans, on the
// Linux side, where Wine then sees it: a zip and a 7z each holding a listed
// image in a folder of their own, and a zip holding a 7z that holds one.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "support/pe_image_builder.h"

namespace fs = std::filesystem;
using drevlin::testing::ArchiveForm;
using drevlin::testing::PeImageBuilder;
using drevlin::testing::WriteArchive;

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
    std::fprintf(stderr, "usage: make_archive_tree FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  const auto dropper = PeImageBuilder::Dropper().Build();
  const auto typical = PeImageBuilder::Typical().Build();
  const std::vector<std::uint8_t> text(3000, 'a');
  Write(root, "dl/a.zip", WriteArchive(ArchiveForm::kZip, {{"bin/tool.exe", dropper}, {"notes.txt", text}}));
  Write(root, "dl/b.7z", WriteArchive(ArchiveForm::kSevenZip, {{"bin/x.exe", typical}, {"notes.txt", text}}));
  Write(root, "dl/nested.zip",
        WriteArchive(ArchiveForm::kZip, {{"inner/c.7z", WriteArchive(ArchiveForm::kSevenZip, {{"y.exe", dropper}})}}));
  return 0;
}
