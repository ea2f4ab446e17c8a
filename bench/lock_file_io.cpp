// Locked notebooks: opening and saving the large notebook locked beside the same notebook plain,
// and the key derivation alone, measured in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "LargeNotebook.h"
#include "LockedNotebook.h"
#include "core/AppDocument.h"

namespace {

// The plain notebook, and the same locked twice: with the moderate limits every file of the
// programs has, and with the smallest limits, so that the container's own cost shows without
// the derivation.
struct TSample {
  TTempDir Folder;
  std::string Plain = Folder.Path("large.zbd");
  std::string Moderate = Folder.Path("moderate.zbd");
  std::string Cheap = Folder.Path("cheap.zbd");
  std::size_t Size = 0;
  TBenchPassword Passwords;
  TDocumentLock Lock{Passwords};

  TSample() {
    WriteLargeNotebook(Plain);
    Size = std::filesystem::file_size(Plain);
    TNoListeners quiet;
    TAppDocument document({.Lock = &Lock});
    document.SetFileName(Plain);
    document.LoadDocument();
    SaveLockedCopy(document, Moderate);
    SaveLockedCopy(document, Cheap, CheapKdfLimits);
  }
};

TSample& Sample() {
  static TSample sample;
  return sample;
}

void Load(benchmark::State& state, const std::string& path) {
  TSample& sample = Sample();
  // The cheap file is read with the cheap limits allowed; the moderate one under the programs'.
  if (path == sample.Cheap) SetKdfLimitsForTests(CheapKdfLimits);
  for (auto _ : state) {
    auto document = std::make_unique<TAppDocument>(TServices{.Lock = &sample.Lock});
    document->SetFileName(path);
    document->LoadDocument();
    benchmark::DoNotOptimize(document->Groups().Count());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  SetKdfLimitsForTests(std::nullopt);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.Size));
}

void LoadPlain(benchmark::State& state) { Load(state, Sample().Plain); }
void LoadLockedWithoutDerivationCost(benchmark::State& state) { Load(state, Sample().Cheap); }
void LoadLocked(benchmark::State& state) { Load(state, Sample().Moderate); }

// What a save of a locked document does not repeat: the key is derived when the password is given.
void DeriveKey(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MakeLockKey(BenchPassword));
}

void Save(benchmark::State& state, bool locked) {
  TSample& sample = Sample();
  TNoListeners quiet;
  TAppDocument document({.Lock = &sample.Lock});
  document.SetFileName(locked ? sample.Moderate : sample.Plain);
  document.LoadDocument();
  document.SetFileName(sample.Folder.Path("saved.zbd"));
  for (auto _ : state) document.SaveDocument();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.Size));
}

void SavePlain(benchmark::State& state) { Save(state, false); }
void SaveLocked(benchmark::State& state) { Save(state, true); }

BENCHMARK(LoadPlain)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(LoadLockedWithoutDerivationCost)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(LoadLocked)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(DeriveKey)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(SavePlain)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(SaveLocked)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
