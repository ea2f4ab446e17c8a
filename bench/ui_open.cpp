// Opening a 200,000-page notebook in the main window, tree included, beside the bare model load
// of the same file; replacing it with a new document and closing the window, each beside the
// model doing the same. The argument says how many groups the file keeps open: 0 a few (as
// people leave them), 1 all. The opens are measured on the same notebook locked too (a key as
// cheap as Argon2id allows: bench_lock_file_io measures the derivation on its own), its password
// given without a dialog.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "LargeNotebook.h"
#include "LockedNotebook.h"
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
  std::string FewOpenLocked = Folder.Path("few-open-locked.zbd");
  std::string AllOpenLocked = Folder.Path("all-open-locked.zbd");
  TBenchPassword Passwords;
  TDocumentLock Lock{Passwords};
  TSamples() {
    WriteLargeNotebook(FewOpen, 500);
    WriteLargeNotebook(AllOpen, 1);
    LockCopy(FewOpen, FewOpenLocked);
    LockCopy(AllOpen, AllOpenLocked);
  }
  const std::string& Path(const benchmark::State& state, bool locked = false) const {
    if (locked) return state.range(0) ? AllOpenLocked : FewOpenLocked;
    return state.range(0) ? AllOpen : FewOpen;
  }

 private:
  void LockCopy(const std::string& plain, const std::string& locked) {
    TNoListeners quiet;
    TAppDocument document({.Lock = &Lock});
    document.SetFileName(plain);
    document.LoadDocument();
    SaveLockedCopy(document, locked, CheapKdfLimits);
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

// The open cases' second argument: the notebook is locked.
bool Locked(const benchmark::State& state) {
  return state.range(1) != 0;
}

// A document bound to the file, reporting to no one, opening locked files with the password.
std::unique_ptr<TAppDocument> QuietDocument(const std::string& path) {
  TNoListeners quiet;
  auto document = std::make_unique<TAppDocument>(TServices{.Lock = &Samples().Lock});
  document->SetFileName(path);
  return document;
}

// Baseline: the reader alone, into a new document (its tear-down untimed).
void BM_ModelLoad(benchmark::State& state) {
  const std::string& path = Samples().Path(state, Locked(state));
  std::unique_ptr<TAppDocument> document;
  TimeStep(
      state, [&] { document = QuietDocument(path); }, [&] { document->LoadDocument(); },
      [&] {
        Check(state, document->Groups().Count() == LargeGroupCount, "not every group read");
        Check(state, document->Locked() == Locked(state), "read as locked or plain wrongly");
        document.reset();
      });
}

// The whole open in the window, from a new document to the painted tree.
void BM_WindowOpen(benchmark::State& state) {
  const std::string& path = Samples().Path(state, Locked(state));
  TBenchWindow window;
  TimeStep(
      state, [&] { window.New(); }, [&] { window.Open(path); },
      [&] {
        Check(state, window.TreeItems() == LargeGroupCount, "not every group is shown");
        Check(state, window.Form->Document()->Locked() == Locked(state),
              "opened as locked or plain wrongly");
      });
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

// The opens: plain and locked side by side.
void OpenCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"all_open", "locked"})->ArgsProduct({{0, 1}, {0, 1}});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ModelLoad)->Apply(OpenCases)->MinTime(1.0);
BENCHMARK(BM_WindowOpen)->Apply(OpenCases)->Iterations(6);
BENCHMARK(BM_ModelReplace)->Apply(Cases)->Iterations(6);
BENCHMARK(BM_WindowReplace)->Apply(Cases)->Iterations(4);
BENCHMARK(BM_ModelFree)->Apply(Cases)->Iterations(6);
BENCHMARK(BM_WindowClose)->Apply(Cases)->Iterations(4);

}  // namespace
