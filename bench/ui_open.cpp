// Opening a 200,000-page notebook in the main window, tree included, beside the bare model load
// of the same file; replacing it with a new document and closing the window, each beside the
// model doing the same. The argument says how many groups the file keeps open: 0 a few (as
// people leave them), 1 all.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "LargeNotebook.h"
#include "core/AppDocument.h"
#include "core/ZBDocumentObjects.h"
#include "platform/Registry.h"
#include "ui/AppMainForm.h"
#include "ui/BenchWindow.h"
#include "ui/PageTree.h"
#include "ui/PageTreeModel.h"

namespace {

struct TSamples {
  TTempDir Folder;
  std::string FewOpen = Folder.Path("few-open.zbd");
  std::string AllOpen = Folder.Path("all-open.zbd");
  TSamples() {
    WriteLargeNotebook(FewOpen, 500);
    WriteLargeNotebook(AllOpen, 1);
  }
  const std::string& Path(const benchmark::State& state) const {
    return state.range(0) ? AllOpen : FewOpen;
  }
};

TSamples& Samples() {
  static TSamples samples;
  return samples;
}

void Check(benchmark::State& state, bool ok, const char* what) {
  if (!ok) state.SkipWithError(what);
}

// Only step is timed; prepare and the check around it are not.
template <class Prepare, class Step, class Done>
void TimeStep(benchmark::State& state, Prepare prepare, Step step, Done done) {
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    step();
    state.PauseTiming();
    done();
    state.ResumeTiming();
  }
}

// A document bound to the file, reporting to no one.
std::unique_ptr<TAppDocument> QuietDocument(const std::string& path) {
  TNoListeners quiet;
  auto document = std::make_unique<TAppDocument>();
  document->SetFileName(path);
  return document;
}

// Baseline: the reader alone, into a new document (its tear-down untimed).
void BM_ModelLoad(benchmark::State& state) {
  const std::string& path = Samples().Path(state);
  std::unique_ptr<TAppDocument> document;
  TimeStep(
      state, [&] { document = QuietDocument(path); }, [&] { document->LoadDocument(); },
      [&] {
        Check(state, document->Groups().Count() == LargeGroupCount, "not every group read");
        document.reset();
      });
}

// The whole open in the window, from a new document to the painted tree.
void BM_WindowOpen(benchmark::State& state) {
  const std::string& path = Samples().Path(state);
  TBenchWindow window;
  TimeStep(
      state, [&] { window.New(); }, [&] { window.Open(path); },
      [&] { Check(state, window.TreeItems() == LargeGroupCount, "not every group is shown"); });
}

// Baseline: the model replacing the loaded notebook with a new document.
void BM_ModelReplace(benchmark::State& state) {
  std::unique_ptr<TAppDocument> document = QuietDocument(Samples().Path(state));
  TimeStep(
      state, [&] { document->LoadDocument(); }, [&] { document->NewDocument(); },
      [&] { Check(state, document->Groups().Count() == 4, "not a new document"); });
}

// File New in the window after the big open.
void BM_WindowReplace(benchmark::State& state) {
  const std::string& path = Samples().Path(state);
  TBenchWindow window;
  TimeStep(
      state, [&] { window.Open(path); }, [&] { window.New(); },
      [&] { Check(state, window.TreeItems() == 4, "the new document is not shown"); });
}

// Baseline: freeing the loaded notebook.
void BM_ModelFree(benchmark::State& state) {
  const std::string& path = Samples().Path(state);
  std::unique_ptr<TAppDocument> document;
  TimeStep(
      state,
      [&] {
        document = QuietDocument(path);
        document->LoadDocument();
      },
      [&] { document.reset(); }, [] {});
}

// Closing the window that shows the notebook (its settings written too).
void BM_WindowClose(benchmark::State& state) {
  const std::string& path = Samples().Path(state);
  std::unique_ptr<TBenchWindow> window;
  TimeStep(
      state,
      [&] {
        window = std::make_unique<TBenchWindow>();
        window->Open(path);
      },
      [&] { window.reset(); }, [] {});
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgName("all_open")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ModelLoad)->Apply(Cases)->MinTime(1.0);
BENCHMARK(BM_WindowOpen)->Apply(Cases)->Iterations(6);
BENCHMARK(BM_ModelReplace)->Apply(Cases)->Iterations(6);
BENCHMARK(BM_WindowReplace)->Apply(Cases)->Iterations(4);
BENCHMARK(BM_ModelFree)->Apply(Cases)->Iterations(6);
BENCHMARK(BM_WindowClose)->Apply(Cases)->Iterations(4);

}  // namespace
