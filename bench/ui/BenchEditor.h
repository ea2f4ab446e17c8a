// The page editor with its pane for the widget benchmarks, over a document of one active page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/AppDocument.h"
#include "core/ZBDocumentObjects.h"
#include "platform/QtServices.h"
#include "ui/EditorAdapter.h"
#include "ui/EditorPane.h"

struct TBenchEditor {
  TBenchEditor() : Document(TServices{nullptr, nullptr, &Settings}) {
    Settings.Set("UndoLimit", 100);
    auto group = std::make_unique<TZBDGroup>();
    group->Pages().Add(std::make_unique<TZBDPage>());
    Document.Groups().Add(std::move(group));
    Document.SetActive(0, 0);
  }
  // The page's text in the model and the control, the caret at `caret`.
  void SetText(const std::string& text, std::int32_t caret) {
    Document.ActivePageObject()->SetText(text);
    Document.ActivePageObject()->SetSelStart(caret);
    Editor.SetText(text);
    Editor.SetSelStart(caret);
  }

  TMapSettings Settings;
  TAppDocument Document;
  TPageTextEdit Control;
  TEditorAdapter Editor{&Control};
  TQtShell Shell;
  TEditorPane* Pane = new TEditorPane(Document, &Control, Editor, Shell);  // a child of Control
};
