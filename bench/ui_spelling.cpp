// Spell checking in the editor, beside the same editor with checking off, in one run:
// - a character typed into the middle of a 1 MB page, and the part of the screen it changed
//   painted (aim: ≤ 1.5 × off);
// - a 10 MB page put into the editor and paged through from top to bottom, every screen painted
//   (aim: ≤ 1.3 × off).
// The text is Czech with a misspelled word in every line, so each screen has underlines to draw.
// Checking runs on the desktop's Czech dictionary (hunspell-cs), loaded before the clock starts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <memory>
#include <string>

#include "core/Cp1250.h"
#include "spelling/Dictionaries.h"
#include "spelling/PersonalDictionary.h"
#include "spelling/SpellingService.h"
#include "ui/BenchEditor.h"
#include "ui/EditorSpelling.h"
#include "../tests/support/TempFiles.h"

namespace {

std::string CzechText(std::size_t bytes) {
  const std::string line = Utf8ToCp1250(
      "Dnes jsem koupil mleko a chleba, příliš žluťoučký kůň úpěl ďábelské ódy u řeky.\r\n");
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  return text;
}

// A shown editor with its pane over a one-page document; checking in Czech when asked.
struct TCheckedEditor : TBenchEditor {
  explicit TCheckedEditor(bool checking) {
    Control.resize(900, 700);
    Control.show();
    auto service = std::make_unique<TSpellingService>(
        checking ? DictionaryFolders() : std::vector<std::string>{}, Config.Path("dictionary.txt"));
    Spelling = new TEditorSpelling(&Control, Editor, *Pane, std::move(service), "cs_CZ.UTF-8");
    Spelling->WaitForDictionary();
    QApplication::processEvents();
  }
  // The checker unhooks itself from the pane and the control: it goes while both are whole.
  ~TCheckedEditor() { delete Spelling; }
  // The page's text in the model and the control, the caret at `caret` and on screen.
  void SetText(const std::string& text, std::int32_t caret) {
    TBenchEditor::SetText(text, caret);
    Control.ensureCursorVisible();
  }
  // False, and the run skipped, when checking was asked for and no Czech dictionary is there.
  bool Usable(benchmark::State& state) const {
    if (state.range(0) == 0 || Spelling->Ready()) return true;
    state.SkipWithError("no Czech dictionary installed (hunspell-cs)");
    return false;
  }

  TTempDir Config;
  TEditorSpelling* Spelling = nullptr;
};

void TypeAndPaint(benchmark::State& state) {
  TCheckedEditor editor(state.range(0) != 0);
  if (!editor.Usable(state)) return;
  const std::string text = CzechText(1u << 20);
  editor.SetText(text, static_cast<std::int32_t>(text.size() / 2));
  editor.Control.viewport()->repaint();
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&editor.Control, &press);
    QApplication::sendEvent(&editor.Control, &release);
    // The control repaints what the key changed, as it would on screen.
    QApplication::processEvents();
  }
  if (editor.Editor.Text() != editor.Document.ActivePageObject()->Text())
    state.SkipWithError("the model and the control differ");
}
BENCHMARK(TypeAndPaint)->ArgName("checking")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void OpenAndScroll(benchmark::State& state) {
  TCheckedEditor editor(state.range(0) != 0);
  if (!editor.Usable(state)) return;
  const std::string text = CzechText(10u << 20);
  for (auto _ : state) {
    editor.SetText(text, 0);
    editor.Control.viewport()->repaint();
    QScrollBar* bar = editor.Control.verticalScrollBar();
    while (bar->value() < bar->maximum()) {
      bar->setValue(bar->value() + bar->pageStep());
      editor.Control.viewport()->repaint();
    }
    state.PauseTiming();
    editor.SetText({}, 0);
    state.ResumeTiming();
  }
}
BENCHMARK(OpenAndScroll)
    ->ArgName("checking")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
