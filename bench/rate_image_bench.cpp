// How long one file takes to rate: the pure rules over the work buffer, the
// version reader, and RateFile end to end on a real file (open, read, attributes, rules).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scan/rate_file.h"
#include "rating/image_reader.h"
#include "rating/rate_image.h"
#include "rating/version_info.h"
#include "rating/work_buffer.h"
#include "support/pe_image_builder.h"

namespace {

using drevlin::testing::PeImageBuilder;

std::unique_ptr<drevlin::WorkBuffer> Loaded(const std::vector<std::uint8_t>& file) {
  auto buffer = drevlin::WorkBuffer::Allocate();
  auto room = buffer->Fill(file.size());
  std::copy(file.begin(), file.end(), room.begin());
  return buffer;
}

// A typical image with a version resource: every stage runs, including the
// resource walk and both version queries.
void BM_RateTypicalImage(benchmark::State& state) {
  const auto file = PeImageBuilder::Typical().VersionInfo(0x409, 0x4b0, u"Acme Ltd").Build();
  const auto buffer = Loaded(file);
  for (auto _ : state) {
    benchmark::DoNotOptimize(drevlin::RateImage(buffer->Bytes(), file.size(), "/scan/x.exe", 0));
  }
}
BENCHMARK(BM_RateTypicalImage);

// The version reader alone: find the version block through the resource
// tree, then the translation and the company name in it.
void BM_ReadCompanyName(benchmark::State& state) {
  const auto file = PeImageBuilder::Typical().VersionInfo(0x804, 0x3a8, u"Contoso 软件有限公司").Build();
  const auto buffer = Loaded(file);
  const drevlin::ImageReader image(buffer->Bytes());
  for (auto _ : state) {
    const auto block = drevlin::FindVersionBlock(image, drevlin::ImageLayout::Read(image), file.size());
    if (!block) {
      state.SkipWithError("no version block");
      break;
    }
    benchmark::DoNotOptimize(drevlin::QueryCompanyName(*block));
  }
}
BENCHMARK(BM_ReadCompanyName);

// The worst a hostile header can ask for: 65,535 section headers.
void BM_RateMaximalSectionTable(benchmark::State& state) {
  PeImageBuilder b = PeImageBuilder::Typical();
  b.FileSize(drevlin::WorkBuffer::kSize).NumberOfSections(0xFFFF);
  const auto file = b.Build();
  const auto buffer = Loaded(file);
  for (auto _ : state) {
    benchmark::DoNotOptimize(drevlin::RateImage(buffer->Bytes(), file.size(), "/scan/x.exe", 0));
  }
}
BENCHMARK(BM_RateMaximalSectionTable);

// Open, size, read, clear and rate a listed file, as the walk does for each
// entry.
void BM_RateFileListed(benchmark::State& state) {
  char folder[] = "/tmp/drevlin-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string path = std::string(folder) + "/x.exe";
  const auto bytes = PeImageBuilder::Typical().FileSize(static_cast<std::size_t>(state.range(0))).Build();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  auto buffer = drevlin::WorkBuffer::Allocate();
  for (auto _ : state) {
    buffer->Clear();
    const drevlin::Verdict verdict = drevlin::RateFile(path, *buffer);
    if (!verdict.Listed()) {
      state.SkipWithError("the typical image was not listed");
      break;
    }
    benchmark::DoNotOptimize(verdict);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RateFileListed)->Arg(4096)->Arg(256 * 1024)->Arg(2 * 1024 * 1024);

}  // namespace

BENCHMARK_MAIN();
