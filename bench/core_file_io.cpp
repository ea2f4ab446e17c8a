// Opening and saving a large notebook beside a plain read and a plain write of the same number
// of bytes, measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LargeNotebook.h"
#include "core/AppDocument.h"
#include "core/Cp1250.h"

namespace {

// The document file, written once for the whole run.
struct TSample {
  TTempDir Folder;
  std::string Path = Folder.Path("large.zbd");
  std::size_t Size = 0;

  TSample() {
    WriteLargeNotebook(Path);
    Size = std::filesystem::file_size(Path);
  }
};

TSample& Sample() {
  static TSample sample;
  return sample;
}

void PlainRead(benchmark::State& state) {
  const TSample& sample = Sample();
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    int fd = ::open(sample.Path.c_str(), O_RDONLY);
    std::size_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;)
      total += static_cast<std::size_t>(got);
    ::close(fd);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.Size));
}

// The whole file into one block of memory, as a program that keeps the bytes would read it.
void PlainReadIntoMemory(benchmark::State& state) {
  const TSample& sample = Sample();
  for (auto _ : state) {
    std::string content(sample.Size, '\0');
    int fd = ::open(sample.Path.c_str(), O_RDONLY);
    for (std::size_t at = 0; at < content.size();) {
      ssize_t got = ::read(fd, content.data() + at, content.size() - at);
      if (got <= 0) break;
      at += static_cast<std::size_t>(got);
    }
    ::close(fd);
    benchmark::DoNotOptimize(content.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.Size));
}

// Into a new, empty document each time (its tear-down is not timed): the reader's own cost.
void LoadDocument(benchmark::State& state) {
  const TSample& sample = Sample();
  for (auto _ : state) {
    auto document = std::make_unique<TAppDocument>();
    document->SetFileName(sample.Path);
    document->LoadDocument();
    benchmark::DoNotOptimize(document->Groups().Count());
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.Size));
}

// The least a JSON dump of the file must do: load it and turn every name and text into UTF-8.
// The figure the whole-process dump of zabo_doc_processes.sh compares with.
void LoadDocumentAndConvertTexts(benchmark::State& state) {
  const TSample& sample = Sample();
  for (auto _ : state) {
    auto document = std::make_unique<TAppDocument>();
    document->SetFileName(sample.Path);
    document->LoadDocument();
    std::size_t converted = 0;
    for (std::int32_t g = 0; g < document->Groups().Count(); ++g) {
      const TZBDGroup& group = *document->Groups().Items(g);
      converted += Cp1250ToUtf8(group.Name()).size() + Cp1250ToUtf8(group.Text()).size();
      for (std::int32_t p = 0; p < group.Pages().Count(); ++p) {
        const TZBDPage& page = *group.Pages().Items(p);
        converted += Cp1250ToUtf8(page.Name()).size() + Cp1250ToUtf8(page.Text()).size();
      }
    }
    benchmark::DoNotOptimize(converted);
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.Size));
}

// Over a document that already holds the same content, as when a file is opened again: the
// old groups and pages are freed first, with their notifications.
void LoadDocumentReplacing(benchmark::State& state) {
  const TSample& sample = Sample();
  TAppDocument document;
  document.SetFileName(sample.Path);
  document.LoadDocument();
  for (auto _ : state) {
    document.LoadDocument();
    benchmark::DoNotOptimize(document.Groups().Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.Size));
}

// Writes the same number of bytes in 64 KiB pieces; with `durable`, flushed to disk as a save is.
void PlainWrite(benchmark::State& state) {
  const TSample& sample = Sample();
  const bool durable = state.range(0) != 0;
  const std::string path = sample.Folder.Path("plain.bin");
  std::vector<char> buffer(64 * 1024, 'x');
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t left = sample.Size; left > 0;) {
      std::size_t n = std::min(left, buffer.size());
      if (::write(fd, buffer.data(), n) != static_cast<ssize_t>(n))
        state.SkipWithError("write failed");
      left -= n;
    }
    if (durable) ::fsync(fd);
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.Size));
}

void SaveDocument(benchmark::State& state) {
  const TSample& sample = Sample();
  TAppDocument document;
  document.SetFileName(sample.Path);
  document.LoadDocument();
  document.SetFileName(sample.Folder.Path("saved.zbd"));
  for (auto _ : state) document.SaveDocument();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.Size));
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainReadIntoMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoadDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoadDocumentAndConvertTexts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoadDocumentReplacing)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainWrite)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("fsync")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(SaveDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
