// A whole walk of a generated tree, without the window's pacing: the cost of
// listing, opening, rating and reporting per file.
#include <benchmark/benchmark.h>

#include <string>

#include "rating/work_buffer.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"
#include "support/scan_by_path.h"
#include "support/pe_image_builder.h"
#include "support/temp_folder.h"

namespace drevlin {
namespace {

// `folders` folders of `perFolder` files each; every tenth file is an image
// that gets listed, the rest are small text files.
void FillTree(const testing::TempFolder& tree, int folders, int perFolder) {
  const auto image = testing::PeImageBuilder::Dropper().Build();
  for (int f = 0; f < folders; ++f) {
    for (int i = 0; i < perFolder; ++i) {
      std::string name = "d";  // built step by step: GCC 12 warns falsely on "literal" + string
      name += std::to_string(f);
      name += "/f";
      name += std::to_string(i);
      if (i % 10 == 0) {
        tree.Write(name + ".exe", image);
      } else {
        tree.Write(name + ".txt", "plain text");
      }
    }
  }
}

void BM_WalkGeneratedTree(benchmark::State& state) {
  const int folders = 20;
  const int perFolder = static_cast<int>(state.range(0));
  testing::TempFolder tree;
  FillTree(tree, folders, perFolder);
  auto buffer = WorkBuffer::Allocate();
  for (auto _ : state) {
    ScanSession session;
    ScanObserver quiet;
    WalkFolder(tree.Slash(), *buffer, session, quiet);
    benchmark::DoNotOptimize(session.ScannedCounter());
  }
  state.SetItemsProcessed(state.iterations() * folders * perFolder);
}
BENCHMARK(BM_WalkGeneratedTree)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drevlin

BENCHMARK_MAIN();
