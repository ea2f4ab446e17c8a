// The editor pane on a real control in a small shown window, over a document of one group with
// two pages. A stand-in for the main window answers the model's text and selection changes the
// way the window does, so what the model announces reaches the control and what it does not
// announce (the mirrored keys) does not.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "core/AppDocument.h"
#include "core/ZBDocumentObjects.h"
#include "platform/QtServices.h"
#include "ui/EditorAdapter.h"
#include "ui/EditorPane.h"

class TEchoWindow : public IDocumentListener, public IZBDPageListener, public IZBDGroupListener {
 public:
  TAppDocument* Document = nullptr;
  TEditorAdapter* Editor = nullptr;

  void ActiveChanged(TAppDocument*) override { Load(); }
  void StructureChanging(TAppDocument*) override {}
  void StructureChanged(TAppDocument*) override {}
  void DocumentOperationBegin(TAppDocument*) override {}
  void DocumentOperationEnd(TAppDocument*) override { Load(); }
  void PageNameChanged(TZBDPage*) override {}
  void PageTextChanged(TZBDPage* page) override {
    if (page == Document->ActivePageObject())
      Show(page->Text(), page->SelStart(), page->SelLength());
  }
  void PageSelStartChanged(TZBDPage* page) override {
    if (page == Document->ActivePageObject()) Editor->SetSelStart(page->SelStart());
  }
  void PageSelLengthChanged(TZBDPage* page) override {
    if (page == Document->ActivePageObject()) Editor->SetSelLength(page->SelLength());
  }
  void GroupNameChanged(TZBDGroup*) override {}
  void GroupExpandedChanged(TZBDGroup*) override {}
  void GroupTagChanged(TZBDGroup*) override {}
  void GroupTextChanged(TZBDGroup* group) override {
    if (IsActiveGroup(group)) Show(group->Text(), group->SelStart(), group->SelLength());
  }
  void GroupSelStartChanged(TZBDGroup* group) override {
    if (IsActiveGroup(group)) Editor->SetSelStart(group->SelStart());
  }
  void GroupSelLengthChanged(TZBDGroup* group) override {
    if (IsActiveGroup(group)) Editor->SetSelLength(group->SelLength());
  }

  void Load() {
    if (TZBDPage* page = Document->ActivePageObject())
      Show(page->Text(), page->SelStart(), page->SelLength());
    else if (TZBDGroup* group = Document->ActiveGroupObject())
      Show(group->Text(), group->SelStart(), group->SelLength());
    else
      Show("", 0, 0);
  }

 private:
  bool IsActiveGroup(TZBDGroup* group) const {
    return Document->ActivePage() == -1 && group == Document->ActiveGroupObject();
  }
  void Show(const std::string& text, std::int32_t start, std::int32_t length) {
    Editor->SetText(text);
    Editor->SetSelection(start, length);
  }
};

class EditorPaneTest : public testing::Test {
 protected:
  void SetUp() override {
    DefaultPageListener = &Echo;
    DefaultGroupListener = &Echo;
    DefaultDocumentListener = &Echo;
    Settings.SetBool("ListAutoComplete", true);
    Document = std::make_unique<TAppDocument>(TServices{&Prompts, &Clipboard, &Settings, &Ticks});
    Window = std::make_unique<QWidget>();
    Tree = new QWidget(Window.get());
    Tree->setFocusPolicy(Qt::StrongFocus);
    Control = new TPageTextEdit(Window.get());
    auto* layout = new QVBoxLayout(Window.get());
    layout->addWidget(Tree);
    layout->addWidget(Control);
    Window->resize(600, 400);
    Editor = std::make_unique<TEditorAdapter>(Control);
    Echo.Document = Document.get();
    Echo.Editor = Editor.get();
    Pane = new TEditorPane(*Document, Control, *Editor, Shell);
    Pane->TreeControl = Tree;
    // The window's menu bar would hold these; here the window itself does, for the shortcuts.
    Window->addActions({Pane->CutItem, Pane->CopyItem, Pane->PasteItem, Pane->SelectAllItem});
    Window->addActions(Pane->InsertItem->actions());

    for (int g = 0; g < 2; ++g) {
      auto group = std::make_unique<TZBDGroup>();
      group->SetName("Skupina " + std::to_string(g + 1));
      group->SetText("Text skupiny\r\n");
      for (int p = 0; p < 2; ++p) {
        auto page = std::make_unique<TZBDPage>();
        page->SetName("Strana " + std::to_string(p + 1));
        group->Pages().Add(std::move(page));
      }
      Document->Groups().Add(std::move(group));
    }
    Document->SetActive(0, 0);
    Window->show();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Control->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Control);
  }

  void TearDown() override {
    Document.reset();
    Window.reset();
    DefaultPageListener = nullptr;
    DefaultGroupListener = nullptr;
    DefaultDocumentListener = nullptr;
  }

  // The active item's text, as the model holds it.
  std::string ItemText() const {
    if (TZBDPage* page = Document->ActivePageObject()) return page->Text();
    return Document->ActiveGroupObject()->Text();
  }
  void SetItemText(const std::string& text, std::int32_t caret, std::int32_t length = 0) {
    if (TZBDPage* page = Document->ActivePageObject()) {
      page->SetText(text);
      page->SetSelStart(caret);
      page->SetSelLength(length);
    } else {
      TZBDGroup* group = Document->ActiveGroupObject();
      group->SetText(text);
      group->SetSelStart(caret);
      group->SetSelLength(length);
    }
    Echo.Load();
  }
  std::int32_t ItemSelStart() const {
    if (TZBDPage* page = Document->ActivePageObject()) return page->SelStart();
    return Document->ActiveGroupObject()->SelStart();
  }
  std::int32_t ItemSelLength() const {
    if (TZBDPage* page = Document->ActivePageObject()) return page->SelLength();
    return Document->ActiveGroupObject()->SelLength();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Control, key, modifiers);
  }
  // One key per character; QTest knows only ASCII keys, so other characters come as the text of
  // an otherwise unknown key, as a keyboard layout delivers them.
  void Type(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      QString one = text.mid(i, text.at(i).isHighSurrogate() ? 2 : 1);
      i += one.size() - 1;
      if (one.size() == 1 && one.at(0).unicode() >= 0x20 && one.at(0).unicode() < 0x7F) {
        QTest::keyClick(Control, one.at(0).toLatin1());
      } else {
        QTest::sendKeyEvent(QTest::Press, Control, Qt::Key_unknown, one, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, Control, Qt::Key_unknown, one, Qt::NoModifier);
      }
    }
  }

  TEchoWindow Echo;
  TMemoryClipboard Clipboard;
  TMapSettings Settings;
  TManualTicks Ticks;
  TScriptedPrompts Prompts;
  TRecordingShell Shell;
  std::unique_ptr<TAppDocument> Document;
  std::unique_ptr<QWidget> Window;
  QWidget* Tree = nullptr;
  TPageTextEdit* Control = nullptr;
  std::unique_ptr<TEditorAdapter> Editor;
  TEditorPane* Pane = nullptr;  // owned by the control
};
