// Typing into the middle of a 1 MB page: one keystroke through the history (merged into the
// running entry), and a keystroke with its undo, each beside the plain string edit that the
// keystroke cannot avoid.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/AppDocument.h"

namespace {

constexpr std::size_t TextSize = 1 << 20;
constexpr std::size_t Middle = TextSize / 2;
// A typing run is cut back after this many keys, so the text stays near 1 MB.
constexpr std::int64_t RunLength = 4096;

struct TTypingDocument {
  TTypingDocument() : Document(TServices{nullptr, &Clipboard, &Settings, nullptr}) {
    auto group = std::make_unique<TZBDGroup>();
    auto page = std::make_unique<TZBDPage>();
    page->SetText(std::string(TextSize, 'a'));
    group->Pages().Add(std::move(page));
    Document.Groups().Add(std::move(group));
    Document.SetActive(0, 0);
  }
  TMemoryClipboard Clipboard;
  TMapSettings Settings;
  TAppDocument Document;
};

void BM_StringInsert(benchmark::State& state) {
  std::string text(TextSize, 'a');
  std::size_t at = Middle;
  for (auto _ : state) {
    text.insert(at++, 1, 'k');
    benchmark::DoNotOptimize(text.data());
    if (at - Middle == RunLength) {
      state.PauseTiming();
      text.erase(Middle, RunLength);
      at = Middle;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_StringInsert);

void BM_TypeTextMerged(benchmark::State& state) {
  TTypingDocument doc;
  auto at = static_cast<std::int32_t>(Middle);
  for (auto _ : state) {
    doc.Document.TypeText(at++, 0, "k");
    if (at - static_cast<std::int32_t>(Middle) == RunLength) {
      state.PauseTiming();
      doc.Document.Undo();
      doc.Document.ClearRedo();
      at = static_cast<std::int32_t>(Middle);
      state.ResumeTiming();
    }
  }
  if (doc.Document.UndoList().size() > 1) state.SkipWithError("the keystrokes did not merge");
}
BENCHMARK(BM_TypeTextMerged);

void BM_StringInsertErase(benchmark::State& state) {
  std::string text(TextSize, 'a');
  for (auto _ : state) {
    text.insert(Middle, 1, 'k');
    benchmark::DoNotOptimize(text.data());
    text.erase(Middle, 1);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_StringInsertErase);

void BM_TypeTextThenUndo(benchmark::State& state) {
  TTypingDocument doc;
  for (auto _ : state) {
    doc.Document.TypeText(static_cast<std::int32_t>(Middle), 0, "k");
    doc.Document.Undo();
  }
  if (doc.Document.Groups().Items(0)->Pages().Items(0)->Text().size() != TextSize)
    state.SkipWithError("the undo did not restore the text");
}
BENCHMARK(BM_TypeTextThenUndo);

}  // namespace

BENCHMARK_MAIN();
