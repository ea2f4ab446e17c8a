// One typed character in the middle of a 1 MB page: from the key event until the model and the
// control both hold it, beside the control alone handling the same key without mirroring.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <memory>
#include <string>

#include "ui/BenchEditor.h"

namespace {

std::string MegabytePage() {
  const std::string line =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit \xE8\x9A\xF8.\r\n";
  std::string text;
  while (text.size() < (1u << 20)) text += line;
  return text;
}

void PressAndRelease(QWidget* target) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// The editor with its pane over a document whose active page holds the text, the caret in its
// middle.
struct TMirroredEditor : TBenchEditor {
  explicit TMirroredEditor(const std::string& text) {
    SetText(text, static_cast<std::int32_t>(text.size() / 2));
  }
};

void BM_KeystrokeMirrored(benchmark::State& state) {
  TMirroredEditor editor(MegabytePage());
  for (auto _ : state) PressAndRelease(&editor.Control);
  if (editor.Editor.Text() != editor.Document.ActivePageObject()->Text())
    state.SkipWithError("the model and the control differ");
}
BENCHMARK(BM_KeystrokeMirrored)->Unit(benchmark::kMicrosecond);

// Baseline: the same control and key with no one listening, so only the control edits.
void BM_KeystrokeControlOnly(benchmark::State& state) {
  const std::string text = MegabytePage();
  TPageTextEdit control;
  TEditorAdapter editor(&control);
  editor.SetText(text);
  editor.SetSelStart(static_cast<std::int32_t>(text.size() / 2));
  for (auto _ : state) PressAndRelease(&control);
}
BENCHMARK(BM_KeystrokeControlOnly)->Unit(benchmark::kMicrosecond);

// What mirroring adds: the typing transaction on the model alone.
void BM_TypeTextModelOnly(benchmark::State& state) {
  TMirroredEditor editor(MegabytePage());
  TAppDocument& document = editor.Document;
  for (auto _ : state) {
    const std::int32_t caret = document.ActivePageObject()->SelStart();
    document.TypeText(caret, 0, "a");
  }
}
BENCHMARK(BM_TypeTextModelOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
