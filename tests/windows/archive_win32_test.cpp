// Archive members read on Windows: a zip and a 7z written to disk, opened
// by their Windows paths and read through the same reader as on Linux.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_fixture.h"
#include "archive/archive_reader.h"
#include "platform/read_only_file.h"
#include "rating/work_buffer.h"
#include "support/error_print.h"
#include "support/pe_image_builder.h"
#include "win32_fixture.h"

namespace drevlin {
namespace {

using testing::ArchiveForm;

TEST(ArchiveWin32, ReadsAZipAndA7zMemberByTheirWindowsPaths) {
  const std::vector<std::uint8_t> image = testing::PeImageBuilder::Typical().Build();
  const auto inner = testing::WriteArchive(ArchiveForm::kZip, {{"x.exe", image}});
  const struct {
    const char* name;
    ArchiveForm form;
  } cases[] = {{"setup.zip", ArchiveForm::kZip}, {"setup.7z", ArchiveForm::kSevenZip}};
  for (const char* parent : {"", testing::kOtherVolume}) {
    // The temporary folder on C:, and one on Wine's other volume.
    const auto folder = *parent ? std::make_unique<testing::WinTempFolder>(parent)
                                : std::make_unique<testing::WinTempFolder>();
    for (const auto& c : cases) {
      const auto bytes = testing::WriteArchive(
          c.form, {{"bin/tool.exe", image}, {"notes.txt", testing::NoiseBytes(5000)}, {"inner.zip", inner}});
      const std::string path = folder->Write(std::string("Downloads\\") + c.name,
                                            {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
      ASSERT_NE(path.find('\\'), std::string::npos);
      auto file = ReadOnlyFile::Open(path);
      ASSERT_TRUE(file) << path;
      FileSource source(*file);
      std::unique_ptr<WorkBuffer> buffer = WorkBuffer::Allocate();
      std::vector<std::vector<std::string>> names;
      const Status status =
          ReadArchive(source, buffer->Fill(WorkBuffer::kSize), {}, [&](const ArchiveMember& member) {
            names.emplace_back(member.names.begin(), member.names.end());
            EXPECT_TRUE(std::equal(member.bytes.begin(), member.bytes.end(), image.begin(), image.end()));
            return true;
          });
      ASSERT_TRUE(status) << path << ": " << status.error();
      // Names inside keep the archive's '/', whatever the system's separator.
      EXPECT_EQ(names, (std::vector<std::vector<std::string>>{{"bin/tool.exe"}, {"inner.zip", "x.exe"}})) << path;
    }
  }
}

}  // namespace
}  // namespace drevlin
