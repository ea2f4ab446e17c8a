// Deleting, undoing the deletion, cutting, pasting and dragging one large group, at three group
// sizes side by side. The figure to compare is the time per page: it must not grow with the group's
// size. The baseline beside them is a clone of the same group, which touches every page once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/support/NoListeners.h"
#include "core/AppDocument.h"

namespace {

// A document of three groups, the middle one holding `pages` pages and active; no one listens
// and deletions are not confirmed.
struct TGroupDocument {
  explicit TGroupDocument(std::int64_t pages)
      : Document(TServices{nullptr, &Clipboard, &Settings, nullptr}) {
    Settings.SetBool("ConfirmFolderDeletion", false);
    for (int g = 0; g < 3; ++g) {
      auto group = std::make_unique<TZBDGroup>();
      group->SetName("Skupina " + std::to_string(g));
      for (std::int64_t p = 0; p < (g == 1 ? pages : 3); ++p) {
        auto page = std::make_unique<TZBDPage>();
        page->SetName("Strana " + std::to_string(p));
        page->SetText("Text of a page, a line or two.\r\nAnd another one.");
        group->Pages().Add(std::move(page));
      }
      Document.Groups().Add(std::move(group));
    }
    Document.SetActive(1, -1);
  }
  // Back to the starting content, with an empty history, outside the timed part.
  void Restore(benchmark::State& state) {
    state.PauseTiming();
    if (Document.CanUndo()) Document.Undo();
    Document.ClearUndo();
    Document.ClearRedo();
    Document.SetActive(1, -1);
    state.ResumeTiming();
  }

  TNoListeners Quiet;
  TMemoryClipboard Clipboard;
  TMapSettings Settings;
  TAppDocument Document;
};

void PerPage(benchmark::State& state) {
  state.counters["per_page"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CloneGroup(benchmark::State& state) {
  TGroupDocument doc(state.range(0));
  for (auto _ : state) {
    std::unique_ptr<TZBDGroup> copy = doc.Document.Groups().Items(1)->Clone();
    benchmark::DoNotOptimize(copy.get());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  PerPage(state);
}

// One command of the document on the large group, which is put back untimed after each run.
// Pasting takes the group the clipboard holds, a copy of the large one.
template <class Command>
void BM_Command(benchmark::State& state, Command command) {
  TGroupDocument doc(state.range(0));
  doc.Document.CopyGroup();
  doc.Document.ClearUndo();
  for (auto _ : state) {
    command(doc.Document);
    doc.Restore(state);
  }
  PerPage(state);
}

void BM_UndoDeleteGroup(benchmark::State& state) {
  TGroupDocument doc(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    doc.Document.DeleteGroup();
    state.ResumeTiming();
    doc.Document.Undo();
    state.PauseTiming();
    doc.Document.ClearRedo();
    doc.Document.SetActive(1, -1);
    state.ResumeTiming();
  }
  PerPage(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)->Arg(40000)->Arg(160000)->ArgName("pages")->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CloneGroup)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Command, DeleteGroup, [](TAppDocument& d) { d.DeleteGroup(); })->Apply(Sizes);
BENCHMARK(BM_UndoDeleteGroup)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Command, CutGroup, [](TAppDocument& d) { d.CutGroup(); })->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Command, PasteGroup, [](TAppDocument& d) { d.PasteGroup(); })->Apply(Sizes);
// Moved below the last group: out of the list and back in as a new group.
BENCHMARK_CAPTURE(BM_Command, DragGroup, [](TAppDocument& d) {
  d.DragGroup(2, false);
})->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
