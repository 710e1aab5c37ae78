// The window's path for many findings: each finding added through the
// session into the list that the window's model and view follow (Qt's
// offscreen platform), once the list already holds many rows. Every step
// here runs on the window's thread in the program. The model alone is
// measured too, so growth with the rows shows whether it is the model's
// signals or the view: QTreeView lays out every row again in the first
// event-loop pass after an insertion, so that pass grows with the rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <memory>
#include <string>

#include "many_findings.h"
#include "scan/scan_observer.h"
#include "scan/scan_session.h"
#include "ui/result_model.h"

namespace drevlin {
namespace {

using bench::PathNumber;
using bench::VerdictNumber;

// The window's list: the model on the session's findings, shown in a view
// laid out as the window's (uniform rows), and shown on screen.
struct Window {
  ScanSession session;
  ResultModel model;
  QTreeView view;
  Window() {
    model.SetList(&session.Findings());
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setModel(&model);
    view.resize(700, 300);
    view.show();
  }
  ~Window() {
    view.setModel(nullptr);
    model.SetList(nullptr);
  }
};

// The model on the session's findings with no view: the list and the
// model's insertion signals, per finding.
void BM_AddFindingToTheModel(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  constexpr int kAdded = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<ScanSession>();
    ResultModel model;
    model.SetList(&session->Findings());
    for (int i = 0; i < rows; ++i) session->FileListed(PathNumber(i), VerdictNumber(i), {});
    state.ResumeTiming();
    for (int i = rows; i < rows + kAdded; ++i) session->FileListed(PathNumber(i), VerdictNumber(i), {});
    state.PauseTiming();
    model.SetList(nullptr);
    session.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAdded);
}
BENCHMARK(BM_AddFindingToTheModel)->Arg(0)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// range(1): after how many findings the window runs its events (1: after
// every one, as the paced window does; 100: in bursts).
void BM_AddFindingInTheWindow(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int burst = static_cast<int>(state.range(1));
  constexpr int kAdded = 1000;
  for (auto _ : state) {
    state.PauseTiming();
    auto window = std::make_unique<Window>();
    for (int i = 0; i < rows; ++i) window->session.FileListed(PathNumber(i), VerdictNumber(i), {});
    QApplication::processEvents();
    state.ResumeTiming();
    for (int i = rows; i < rows + kAdded; ++i) {
      window->session.FileListed(PathNumber(i), VerdictNumber(i), {});
      if (i % burst == 0) QApplication::processEvents();  // the window lays out and repaints as it goes
    }
    QApplication::processEvents();
    state.PauseTiming();
    window.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAdded);
}
BENCHMARK(BM_AddFindingInTheWindow)
    ->ArgsProduct({{0, 1'000, 10'000, 100'000}, {1, 100}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace drevlin

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
