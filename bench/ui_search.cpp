// Find through the main window on a 200,000-page notebook (100 MB), the word once, in the last
// page, from the first page: case-insensitive and case-sensitive, and a word that is nowhere.
// Beside it, in the same run: grep -c -F (with and without -i) over the same texts written out
// as one file, as a whole process.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "LargeNotebook.h"
#include "core/AppDocument.h"
#include "core/DocumentSearch.h"
#include "core/ZBDocumentObjects.h"
#include "platform/Registry.h"
#include "ui/AppMainForm.h"
#include "ui/BenchWindow.h"
#include "ui/SearchReplaceBar.h"

namespace {

constexpr const char* Word = "needle";
constexpr const char* WordInCapitals = "NEEDLE";
constexpr const char* Absent = "haystack";

struct TSample {
  TTempDir Folder;
  std::string Notebook = Folder.Path("large.zbd");
  std::string Texts = Folder.Path("texts.txt");
  TSample() {
    WriteLargeNotebook(Notebook, 500);
    TNoListeners quiet;
    TAppDocument document;
    document.SetFileName(Notebook);
    document.LoadDocument();
    TZBDPages& last = document.Groups().Items(LargeGroupCount - 1)->Pages();
    TZBDPage* page = last.Items(last.Count() - 1);
    page->SetText(page->Text() + " a " + Word + " here");
    document.SaveDocument();
    std::ofstream out(Texts, std::ios::binary);
    for (std::int32_t g = 0; g < document.Groups().Count(); ++g) {
      TZBDGroup* group = document.Groups().Items(g);
      out << group->Text() << "\r\n";
      for (std::int32_t p = 0; p < group->Pages().Count(); ++p)
        out << group->Pages().Items(p)->Text() << "\r\n";
    }
  }
};

TSample& Sample() {
  static TSample sample;
  return sample;
}

// Find as the Find button runs it, until the window has painted the result.
void BM_WindowFind(benchmark::State& state) {
  const bool caseSensitive = state.range(0) == 1;
  const bool present = state.range(1) == 1;
  Sample();
  TBenchWindow window;
  TSearchReplaceBar& bar = *window.Form->SearchReplaceBar();
  bar.ViewSearchBar();
  if (caseSensitive) bar.CaseSensitiveItem->trigger();
  bar.FindCombo->setEditText(present ? (caseSensitive ? Word : WordInCapitals) : Absent);
  for (auto _ : state) {
    state.PauseTiming();
    window.Open(Sample().Notebook);
    state.ResumeTiming();
    bar.Find();
    QApplication::processEvents();
    state.PauseTiming();
    TAppDocument& document = *window.Form->Document();
    const bool atEnd = document.ActiveGroup() == LargeGroupCount - 1 &&
                       document.ActivePage() == LargePagesPerGroup - 1;
    if (!atEnd) state.SkipWithError("the search did not end on the last page");
    if (present && document.ActivePageObject()->SelLength() != 6)
      state.SkipWithError("the word was not selected");
    state.ResumeTiming();
  }
}

// The model alone: the same walk with no window listening.
void BM_ModelFind(benchmark::State& state) {
  const bool caseSensitive = state.range(0) == 1;
  const bool present = state.range(1) == 1;
  TSearchOptions options;
  options.CaseSensitive = caseSensitive;
  const std::string word = present ? (caseSensitive ? Word : WordInCapitals) : Absent;
  TNoListeners quiet;
  TAppDocument document;
  document.SetFileName(Sample().Notebook);
  document.LoadDocument();
  for (auto _ : state) {
    state.PauseTiming();
    document.SetActive(0, 0);
    document.ActivePageObject()->SetSelStart(0);
    state.ResumeTiming();
    TDocumentSearch(document, word, options).Run();
  }
}

// Baseline: grep over the same texts, as a whole process.
void BM_Grep(benchmark::State& state) {
  const bool caseSensitive = state.range(0) == 1;
  const bool present = state.range(1) == 1;
  const std::string word = present ? (caseSensitive ? Word : WordInCapitals) : Absent;
  const std::string command = std::string("LC_ALL=C grep -c ") + (caseSensitive ? "" : "-i ") +
                              "-F " + word + " " + Sample().Texts + " > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) == -1) state.SkipWithError("grep did not run");
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"case_sensitive", "present"})
      ->Args({0, 1})
      ->Args({1, 1})
      ->Args({0, 0})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
}

BENCHMARK(BM_Grep)->Apply(Cases);
BENCHMARK(BM_ModelFind)->Apply(Cases);
BENCHMARK(BM_WindowFind)->Apply(Cases);

}  // namespace
