// A recovery snapshot of the 200,000-page notebook open in the window: how long the UI thread is
// held per snapshot (into memory made ready beforehand, as the scheduler does, and into new
// memory, what that saves), beside a plain copy of the same number of bytes and a deep copy of
// every group and page, measured in the same run. The write to disk runs on the writer's thread and is timed apart.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LargeNotebook.h"
#include "core/AppDocument.h"
#include "core/NativeFormat.h"
#include "recovery/SnapshotScheduler.h"
#include "ui/BenchWindow.h"

namespace {

struct TSample {
  TTempDir Folder;
  std::string Path = Folder.Path("large.zbd");
  TBenchWindow Window;
  std::size_t Size = 0;
  TSample() {
    WriteLargeNotebook(Path, 500);
    Window.Open(Path);
    Window.Form->Document()->TypeText(0, 0, "changed");
    Size = NativeDocumentSize(*Window.Form->Document());
  }
  TAppDocument& Document() { return *Window.Form->Document(); }
  TRecoveryStore Store() { return TRecoveryStore(Folder.Root() / "recovery"); }
};

TSample& Sample() {
  static TSample sample;
  return sample;
}

void Bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Sample().Size));
}

// Baseline: the document's bytes copied from one block of memory to another that is in place.
void BM_PlainCopyOfTheBytes(benchmark::State& state) {
  const std::size_t size = Sample().Size;
  std::vector<char> from(size, 'x'), to(size, 'y');
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
  }
  Bytes(state);
}

// Baseline: every group and page copied as objects, each name and text a string of its own.
void BM_DeepCopyOfTheModel(benchmark::State& state) {
  TAppDocument& document = Sample().Document();
  struct TCopy {
    std::string Name, Text;
    std::int32_t SelStart, SelLength;
  };
  for (auto _ : state) {
    std::vector<TCopy> copy;
    const TZBDGroups& groups = document.Groups();
    for (std::int32_t g = 0; g < groups.Count(); ++g) {
      const TZBDGroup& group = *groups.Items(g);
      copy.push_back({group.Name(), group.Text(), group.SelStart(), group.SelLength()});
      for (std::int32_t p = 0; p < group.Pages().Count(); ++p) {
        const TZBDPage& page = *group.Pages().Items(p);
        copy.push_back({page.Name(), page.Text(), page.SelStart(), page.SelLength()});
      }
    }
    benchmark::DoNotOptimize(copy.data());
    state.PauseTiming();
    copy = {};
    state.ResumeTiming();
  }
  Bytes(state);
}

// The UI thread's part of a snapshot; `prepared`: the writer's thread got the memory ready a few
// seconds earlier, as the scheduler has it do.
void TimeSnapshot(benchmark::State& state, bool prepared) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scheduler = std::make_unique<TSnapshotScheduler>(Sample().Document(), Sample().Store());
    if (prepared) {
      scheduler->PrepareMemory();
      scheduler->Flush();
    }
    state.ResumeTiming();
    scheduler->TakeSnapshot();
    state.PauseTiming();
    scheduler->Flush();
    scheduler.reset();
    state.ResumeTiming();
  }
  Bytes(state);
}

void BM_SnapshotBlocksTheUi(benchmark::State& state) {
  TimeSnapshot(state, true);
}

// Without that preparation, into new memory: what the preparation saves.
void BM_SnapshotIntoNewMemory(benchmark::State& state) {
  TimeSnapshot(state, false);
}

// The writer's thread: the copy written, synced and renamed, while the UI goes on.
void BM_SnapshotOnDisk(benchmark::State& state) {
  TSnapshotScheduler scheduler(Sample().Document(), Sample().Store());
  for (auto _ : state) {
    scheduler.TakeSnapshot();
    scheduler.Flush();
  }
  Bytes(state);
}

BENCHMARK(BM_PlainCopyOfTheBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_DeepCopyOfTheModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SnapshotBlocksTheUi)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_SnapshotIntoNewMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SnapshotOnDisk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
