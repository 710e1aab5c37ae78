// Writes the fuzzers' first inputs: the images, version blocks and archives
// the tests build, from the test fixtures' PE image builder and archive
// writer.
//   make_seeds RATE_IMAGE_DIR VERSION_INFO_DIR [ARCHIVE_DIR]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "support/pe_image_builder.h"

namespace {

using drevlin::testing::MakeVersionBlock;
using drevlin::testing::PeImageBuilder;
using drevlin::testing::SectionHeader;
using drevlin::testing::VersionNode;

// Opens the file for binary writing, which replaces a seed of the same name from an earlier run.
// The stream is a temporary, so the bytes are flushed and the file closed by the end of the
// statement.
void Save(const std::filesystem::path& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  // argc counts the program's own name, so 3 means two folders and 4 adds the archive folder.
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_seeds RATE_IMAGE_DIR VERSION_INFO_DIR [ARCHIVE_DIR]\n");
    return 2;
  }
  const std::filesystem::path images(argv[1]);
  const std::filesystem::path blocks(argv[2]);
  // The folders must exist before the first Save, because an ofstream creates a file but not its
  // parent folder. A folder that is already there is left as it is.
  std::filesystem::create_directories(images);
  std::filesystem::create_directories(blocks);

  Save(images, "minimal", PeImageBuilder().Build());
  Save(images, "typical", PeImageBuilder::Typical().Build());
  Save(images, "dropper", PeImageBuilder::Dropper().Build());
  Save(images, "typical-version", PeImageBuilder::Typical().VersionInfo(0x0409, 0x04b0, u"Acme Ltd").Build());
  Save(images, "dropper-version", PeImageBuilder::Dropper().VersionInfo(0x0804, 936, u"公司").Build());
  Save(images, "version-no-company", PeImageBuilder::Typical().VersionInfo(0x0409, 0x04b0, std::nullopt).Build());
  // The lambda runs on the spot and gives the loop a named builder to add to. Only the second
  // value changes between the twelve sections, from 0x5000 for i = 0 to 0x10000 for i = 11; the
  // rest, name included, repeat.
  Save(images, "many-sections", [] {
    PeImageBuilder b = PeImageBuilder::Dropper();
    for (std::uint32_t i = 0; i < 12; ++i) b.AddSection({".rsrc", 0x5000 + 0x1000 * i, 0x200, 0x200, 0xA00});
    return b.Build();
  }());
  // Header values that differ from the usual: 20 data directories, for example, where the PE
  // format defines 16.
  Save(images, "odd-headers", PeImageBuilder::Typical()
                                  .NtOffset(0x40)
                                  .NumberOfRvaAndSizes(20)
                                  .FileAlignment(0x1000)
                                  .Subsystem(3)
                                  .CheckSum(0x1234)
                                  .FileSize(1024)
                                  .Build());
  Save(images, "writable-code", [] {
    PeImageBuilder b = PeImageBuilder::Typical();
    // 0xE0000020 is write (0x80000000), read (0x40000000) and execute (0x20000000) together with
    // the code flag (0x20).
    b.Section(0).characteristics = 0xE0000020;
    b.Section(0).name = "UPX0";
    return b.Build();
  }());

  // These are bare version blocks with no image around them, since the version fuzzer takes its
  // whole input as the block.
  Save(blocks, "typical", MakeVersionBlock(0x0409, 0x04b0, u"Acme Ltd"));
  Save(blocks, "chinese", MakeVersionBlock(0x0804, 936, u"某某公司"));
  Save(blocks, "no-company", MakeVersionBlock(0x0409, 0x04b0, std::nullopt));
  // The string table is keyed 040904e4, while 0x0409 and 0x04b0 would give 040904b0.
  Save(blocks, "other-table", MakeVersionBlock(0x0409, 0x04b0, u"Other", u"040904e4"));

  if (argc == 4) {
    using drevlin::testing::ArchiveForm;
    using drevlin::testing::WriteArchive;
    const std::filesystem::path archives(argv[3]);
    std::filesystem::create_directories(archives);
    const std::vector<std::uint8_t> image = PeImageBuilder::Dropper().Build();
    // Starts with "aa" and not "MZ", so the archive fuzzer would abort if the reader handed this
    // member on.
    std::vector<std::uint8_t> text(1500, 'a');
    for (ArchiveForm form : {ArchiveForm::kZip, ArchiveForm::kSevenZip, ArchiveForm::kTarGz, ArchiveForm::kTarXz,
                             ArchiveForm::kCpio, ArchiveForm::kIso, ArchiveForm::kCab}) {
      // The form's name is the file name, so two forms sharing a name would leave one seed.
      Save(archives, drevlin::testing::NameOf(form), WriteArchive(form, {{"bin/x.exe", image}, {"notes.txt", text}}));
    }
    const auto inner = WriteArchive(ArchiveForm::kZip, {{"x.exe", image}});
    Save(archives, "nested.7z", WriteArchive(ArchiveForm::kSevenZip, {{"inner.zip", inner}}));
    Save(archives, "encrypted.zip", WriteArchive(ArchiveForm::kZip, {{"x.exe", image}}, "secret"));
    Save(archives, "overlap.zip", drevlin::testing::StoredZip({{"a.exe", image}, {"b.exe", image}}, {0, 0}));
    // The image is compressed directly, with no tar layer between as in the kTarGz seed.
    Save(archives, "data.gz", drevlin::testing::Gzip(image));
  }
  return 0;
}
