// Many findings: what one more finding costs once the list is long, through
// the session (count and ordered list, as the walk adds them), and what the
// log costs per row. The window's own path (its model and view) is measured
// in bench/window_findings_bench.cpp.
#include <benchmark/benchmark.h>

#include <string>

#include "scan/scan_log.h"
#include "many_findings.h"
#include "scan/scan_session.h"

namespace drevlin {
namespace {

using bench::PathNumber;
using bench::VerdictNumber;

void Fill(ScanSession& session, int count) {
  for (int i = 0; i < count; ++i) session.FileListed(PathNumber(i), VerdictNumber(i), {});
}

// The cost of each of 1,000 findings added to a list that already holds
// range(0) rows: the same for every range(0) only if no step grows with
// the rows.
void BM_AddFindingToALongList(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  constexpr int kAdded = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<ScanSession>();
    Fill(*session, rows);
    state.ResumeTiming();
    for (int i = rows; i < rows + kAdded; ++i) session->FileListed(PathNumber(i), VerdictNumber(i), {});
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAdded);
}
BENCHMARK(BM_AddFindingToALongList)
    ->Arg(0)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);

// The log of range(0) findings: one snapshot and the GBK text, every row.
void BM_LogOfFindings(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  ScanSession session;
  Fill(session, rows);
  for (auto _ : state) {
    const ScanLogSnapshot snapshot = session.LogSnapshot();
    benchmark::DoNotOptimize(FormatScanLog(snapshot));
    if (static_cast<int>(snapshot.rows.size()) != rows) state.SkipWithError("the log lost rows");
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetComplexityN(rows);
}
BENCHMARK(BM_LogOfFindings)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drevlin

BENCHMARK_MAIN();
