// The editor's commands and routines: links, zoom, the status panels, the idle routine with its
// captions, enabled states and automatic save, and the edit and insert commands by focus.
#include <QDate>
#include <QDateTime>
#include <QEventLoop>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "EditorPaneFixture.h"
#include "core/ExtendedMemoryStream.h"
#include "core/SysErrors.h"

namespace {

// The centre of the character at a model offset, in viewport coordinates.
QPoint PointOf(TPageTextEdit* control, TEditorAdapter& editor, std::int32_t offset) {
  QTextCursor cursor(control->document());
  cursor.setPosition(editor.ModelToControl(offset));
  QRect rect = control->cursorRect(cursor);
  return QPoint(rect.left() + 3, rect.center().y());
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(LinkTest, OnlyTheListedPrefixesMakeALinkAndLetterCaseCounts) {
  for (const char* link : {"ftp:x", "http://a", "gopher:", "mailto:a@b", "news:x", "telnet:h",
                           "file:///tmp", "www.a.cz", "ftp.a.cz"})
    EXPECT_TRUE(IsLink(link)) << link;
  for (const char* text : {"HTTP://a", "Www.a.cz", "https//a", "web.a.cz", "", "xhttp:"})
    EXPECT_FALSE(IsLink(text)) << text;
}

TEST_F(EditorPaneTest, SelectLinkAtCaretSelectsTheWholeRunOfLinkCharacters) {
  struct TCase {
    std::string Text;
    std::int32_t Caret;
    bool Link;
    std::int32_t Start, Length;
  };
  const TCase cases[] = {
      {"see www.example.cz/a?b=1, ok", 9, true, 4, 21},  // the comma is a link character
      {"see www.example.cz now", 4, true, 4, 14},
      {"mailto:a@b.cz", 13, true, 0, 13},  // caret at the end of the text
      {"x  http://a.cz", 1, false, 1, 0},  // the run starts after the caret
      {"see HTTP://a.cz", 6, false, 6, 0},
      {"plain words only", 7, false, 7, 0},
      {"\xE8"
       "eský www.a.cz",
       0, false, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    SetItemText(c.Text, c.Caret);
    EXPECT_EQ(Pane->SelectLinkAtCaret(), c.Link);
    EXPECT_EQ(Editor->SelStart(), c.Start);
    EXPECT_EQ(Editor->SelLength(), c.Length);
  }
}

TEST_F(EditorPaneTest, DoubleClickOnALinkOpensItAndOnAWordOnlySelectsIt) {
  // QTest's double click ends with the button still down; a real one is released.
  auto DoubleClick = [&](QPoint point) {
    QTest::mouseDClick(Control->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseRelease(Control->viewport(), Qt::LeftButton, {}, point);
  };
  SetItemText("go www.vantorel.cz/\xE8 or plain", 0);
  DoubleClick(PointOf(Control, *Editor, 8));
  ASSERT_EQ(Shell.Urls.size(), 1u);
  EXPECT_EQ(Shell.Urls[0], "www.vantorel.cz/");
  EXPECT_EQ(Editor->SelStart(), 3);
  EXPECT_EQ(ItemSelStart(), 3);  // the release pushed the selection into the model
  EXPECT_EQ(ItemSelLength(), 16);

  DoubleClick(PointOf(Control, *Editor, 26));
  EXPECT_EQ(Shell.Urls.size(), 1u);
  EXPECT_EQ(Editor->SelStart(), 24);
  EXPECT_EQ(Editor->SelLength(), 5);
}

TEST_F(EditorPaneTest, ContextMenuOffersTheBrowserOnlyOnALink) {
  SetItemText("abc www.a.cz def", 1, 2);
  const QPoint onLink = PointOf(Control, *Editor, 6);
  Pane->PageTextPopupPopup(&onLink);
  EXPECT_TRUE(Pane->OpenInBrowserItem->isVisible());
  EXPECT_TRUE(Pane->OpenInBrowserSep->isVisible());
  EXPECT_EQ(Editor->SelStart(), 4);
  EXPECT_EQ(Editor->SelLength(), 8);
  Pane->OpenInBrowserItem->trigger();
  EXPECT_EQ(Shell.Urls, std::vector<std::string>{"www.a.cz"});

  Editor->SetSelection(1, 2);
  const QPoint onWord = PointOf(Control, *Editor, 14);
  Pane->PageTextPopupPopup(&onWord);
  EXPECT_FALSE(Pane->OpenInBrowserItem->isVisible());
  EXPECT_FALSE(Pane->OpenInBrowserSep->isVisible());
  EXPECT_EQ(Editor->SelStart(), 1);  // the selection is put back
  EXPECT_EQ(Editor->SelLength(), 2);
}

TEST(ZoomTest, WheelScalesTheFontRoundingHalvesToEvenWithinLimits) {
  const struct {
    int Points, Delta, Expected;
  } cases[] = {
      {10, -120, 12}, {10, 120, 8},   {4, 120, 4}, {86, -120, 86}, {80, -120, 86}, {5, -150, 8},
      {9, -150, 14},  {11, -150, 16}, {5, 200, 4}, {15, 200, 8},   {25, 200, 12},  {10, -240, 24},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZoomedFontSize(c.Points, c.Delta), c.Expected) << c.Points << " " << c.Delta;
}

TEST_F(EditorPaneTest, CtrlWheelZoomsTheEditorAndSaysSo) {
  QFont font = Control->font();
  font.setPointSize(10);
  Control->setFont(font);
  auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(10, 10), Control->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Control->viewport(), &event);
  };
  wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(Control->font().pointSize(), 12);
  EXPECT_EQ(Pane->StatusPanelText(3), QStringLiteral("Velikost písma: 12 bodů"));
  wheel(-120, Qt::NoModifier);  // without Ctrl the wheel scrolls
  EXPECT_EQ(Control->font().pointSize(), 12);
  for (int i = 0; i < 20; ++i) wheel(120, Qt::ControlModifier);
  EXPECT_EQ(Control->font().pointSize(), 4);
  EXPECT_EQ(Pane->StatusPanelText(3), QStringLiteral("Velikost písma: 4 bodů"));
}

TEST_F(EditorPaneTest, StatusPanelsShowCaretModifiedMarkAndMode) {
  std::vector<std::pair<int, QString>> changes;
  QObject::connect(Pane, &TEditorPane::StatusPanelChanged,
                   [&](int panel, const QString& text) { changes.emplace_back(panel, text); });
  Pane->IdleUpdate();
  EXPECT_EQ(Pane->StatusPanelText(0), "1:1");
  EXPECT_EQ(Pane->StatusPanelText(1), "");
  EXPECT_EQ(Pane->StatusPanelText(2), QStringLiteral("Vkládání"));

  Type("ab");
  Key(Qt::Key_Return);
  Type("c");
  Key(Qt::Key_Insert);
  Pane->IdleUpdate();
  EXPECT_EQ(Pane->StatusPanelText(0), "2:2");
  EXPECT_EQ(Pane->StatusPanelText(1), "*");
  EXPECT_EQ(Pane->StatusPanelText(2), QStringLiteral("Přepis"));
  EXPECT_TRUE(Pane->OverwriteMode());
  EXPECT_NE(std::find(changes.begin(), changes.end(), std::pair(2, QStringLiteral("Přepis"))),
            changes.end());
  Key(Qt::Key_Insert);
  Document->SetModified(false);
  Pane->IdleUpdate();
  EXPECT_EQ(Pane->StatusPanelText(1), "");
  EXPECT_EQ(Pane->StatusPanelText(2), QStringLiteral("Vkládání"));

  // The idle routine also runs by itself whenever the event loop waits.
  Key(Qt::Key_Insert);
  auto overwriteShown = [&] { return Pane->StatusPanelText(2) == QStringLiteral("Přepis"); };
  ASSERT_FALSE(overwriteShown());
  QEventLoop loop;
  QObject::connect(Pane, &TEditorPane::StatusPanelChanged, &loop, [&] {
    if (overwriteShown()) loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a safety net, not a measurement
  loop.exec();
  EXPECT_TRUE(overwriteShown());
}

TEST_F(EditorPaneTest, AStatusMessageGivesThePanelBackAfterFiveSeconds) {
  Pane->SetStatusPanelText(3, "hint");
  Pane->ShowStatusMessage("first");
  Ticks.Advance(3000);
  Pane->ShowStatusMessage("second");  // replaces the message, the hint stays saved
  Ticks.Advance(5000);
  Pane->IdleUpdate();
  EXPECT_EQ(Pane->StatusPanelText(3), "second");
  Ticks.Advance(1);
  Pane->IdleUpdate();
  EXPECT_EQ(Pane->StatusPanelText(3), "hint");
  EXPECT_EQ(Pane->StatusMessageTick(), TEditorPane::MessageExpired);

  // A newer hint is not overwritten when the older message expires.
  Pane->ShowStatusMessage("third");
  Pane->SetStatusPanelText(3, "other hint");
  Ticks.Advance(6000);
  Pane->IdleUpdate();
  EXPECT_EQ(Pane->StatusPanelText(3), "other hint");
}

TEST(StatusBarDrawPanelTest, TheModifiedMarkIsADotInTheMiddle) {
  const QPalette palette = QApplication::palette();
  for (const QString& text : {QStringLiteral("*"), QString()}) {
    QImage image(20, 18, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    StatusBarDrawPanel(painter, image.rect(), text);
    painter.end();
    const QRgb centre = image.pixel(image.rect().center());
    if (text.isEmpty()) {
      EXPECT_EQ(centre, QColor(Qt::transparent).rgba());
    } else {
      EXPECT_EQ(centre, palette.color(QPalette::WindowText).rgba());
      EXPECT_EQ(image.pixel(1, 1), palette.color(QPalette::Button).rgba());
      EXPECT_EQ(image.pixel(image.rect().center() + QPoint(5, 0)),
                palette.color(QPalette::Button).rgba());
    }
  }
}

TEST(ModifiedPanelTest, ThePanelShowsTheDotOnlyForAStar) {
  TModifiedPanel panel;
  panel.resize(20, 18);
  const QColor dot = QApplication::palette().color(QPalette::WindowText);
  auto centre = [&] { return panel.grab().toImage().pixelColor(panel.contentsRect().center()); };
  panel.setText("*");
  EXPECT_EQ(centre(), dot);
  panel.setText("");
  EXPECT_NE(centre(), dot);
}

TEST_F(EditorPaneTest, IdleUpdateCaptionsUndoAndRedoAndEnablesByFocusAndSelection) {
  QAction undo("&Zpět"), redo("Zn&ovu"), undoBtn, redoBtn, cutBtn, pasteItem3;
  undoBtn.setStatusTip(QStringLiteral("Obnoví stav před poslední akcí."));
  redoBtn.setStatusTip(QStringLiteral("Znovu provede akci vrácenou zpět."));
  Pane->UndoItem = &undo;
  Pane->RedoItem = &redo;
  Pane->UndoBtn = &undoBtn;
  Pane->RedoBtn = &redoBtn;
  Pane->CutBtn = &cutBtn;
  Pane->PasteItem3 = &pasteItem3;

  Pane->IdleUpdate();
  EXPECT_FALSE(undo.isEnabled());
  EXPECT_EQ(undo.text(), QStringLiteral("&Zpět"));
  EXPECT_EQ(undoBtn.toolTip(), QStringLiteral("Zpět"));
  EXPECT_FALSE(Pane->CutItem->isEnabled());
  EXPECT_FALSE(Pane->DeleteItem->isEnabled());
  EXPECT_TRUE(Pane->SelectAllItem->isEnabled());
  EXPECT_TRUE(Pane->DateItem->isEnabled());

  Type("abc");
  Pane->IdleUpdate();
  EXPECT_TRUE(undo.isEnabled());
  EXPECT_EQ(undo.text(), QStringLiteral("&Zpět: Psaní"));
  EXPECT_EQ(Pane->UndoItem2->text(), QStringLiteral("&Zpět: Psaní"));
  EXPECT_EQ(undoBtn.toolTip(), QStringLiteral("Zpět: Psaní"));
  EXPECT_EQ(undoBtn.statusTip(), QStringLiteral("Obnoví stav před poslední akcí."));
  Pane->EditUndo();
  Pane->IdleUpdate();
  EXPECT_EQ(redo.text(), QStringLiteral("Zn&ovu: Psaní"));
  EXPECT_EQ(redoBtn.toolTip(), QStringLiteral("Znovu: Psaní"));
  EXPECT_FALSE(undo.isEnabled());
  Pane->EditRedo();

  // Editor with a selection: everything on.
  Editor->SetSelection(0, 2);
  Clipboard.SetText("x");
  Pane->IdleUpdate();
  for (QAction* a :
       {Pane->CutItem, Pane->CopyItem, Pane->DeleteItem, Pane->CutItem2, Pane->CopyItem2,
        Pane->DeleteItem3, Pane->PasteItem, Pane->PasteItem2, static_cast<QAction*>(&cutBtn)})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  EXPECT_FALSE(pasteItem3.isEnabled());

  // Tree focused with a group active: cut and copy of the menu and the toolbar only.
  Tree->setFocus();
  Clipboard.SetBlock(PageClipboardFormat, "x");
  Pane->IdleUpdate();
  for (QAction* a : {Pane->CutItem, Pane->CopyItem, static_cast<QAction*>(&cutBtn), Pane->PasteItem,
                     static_cast<QAction*>(&pasteItem3)})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  for (QAction* a : {Pane->DeleteItem, Pane->CutItem2, Pane->CopyItem2, Pane->DeleteItem3,
                     Pane->PasteItem2, Pane->SelectAllItem, Pane->DateItem, Pane->ShortcutItems[4]})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();

  // The Edit menu's hints speak of the item while the tree has the focus.
  Pane->EditItemClick();
  EXPECT_EQ(Pane->CutItem->statusTip(), QStringLiteral("Přesune vybranou položku do schránky."));
  Control->setFocus();
  Pane->EditItemClick();
  EXPECT_EQ(Pane->CutItem->statusTip(), QStringLiteral("Přesune výběr do schránky."));
}

TEST_F(EditorPaneTest, EditCommandsActOnTheEditorOrOnTheTreeByFocus) {
  SetItemText("abcd", 1, 2);
  QTest::keyClick(Control, Qt::Key_X, Qt::ControlModifier);  // the window's shortcut
  EXPECT_EQ(ItemText(), "ad");
  EXPECT_EQ(Clipboard.Text(), "bc");
  EXPECT_EQ(Editor->Text(), "ad");
  QTest::keyClick(Control, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(ItemText(), "abcd");
  QTest::keyClick(Control, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Editor->SelLength(), 4);
  Pane->EditDelete();
  EXPECT_EQ(ItemText(), "");
  EXPECT_EQ(Document->UndoName(), "Vymazání");
  const std::size_t entries = Document->UndoList().size();
  Pane->EditDelete();  // nothing selected: nothing recorded
  Pane->EditCut();
  EXPECT_EQ(Document->UndoList().size(), entries);

  Tree->setFocus();
  Pane->EditCopy();
  EXPECT_TRUE(Clipboard.HasFormat(PageClipboardFormat));
  Pane->EditPaste();
  EXPECT_EQ(Document->Groups().Items(0)->Pages().Count(), 3);
  Document->SetActive(1, -1);
  Pane->EditCut();
  EXPECT_EQ(Document->Groups().Count(), 1);
  EXPECT_TRUE(Clipboard.HasFormat(GroupClipboardFormat));
  Pane->EditPaste();
  EXPECT_EQ(Document->Groups().Count(), 2);

  // With the focus elsewhere, cut, copy and paste do nothing.
  Clipboard.SetText("zzz");
  Pane->FocusWidget = [] { return nullptr; };
  Pane->EditPaste();
  Pane->EditCopy();
  EXPECT_EQ(Clipboard.Text(), "zzz");
  EXPECT_EQ(Document->Groups().Count(), 2);
}

TEST_F(EditorPaneTest, InsertCommandsPutDateTimeAndShortcutTextsAtTheCaret) {
  Settings.Set("ShortcutText1", "TODO");
  Settings.Set("ShortcutText3", "Ahoj\nsvěte 中");
  const QDateTime moment(QDate(2026, 3, 7), QTime(9, 5, 4));
  Pane->Now = [moment] { return moment; };
  Pane->ShortcutItems[0]->trigger();
  EXPECT_EQ(ItemText(), "TODO");
  SetItemText("", 0);
  Pane->InsertShortcut(2);
  EXPECT_EQ(ItemText(), ToModelText(QStringLiteral("Ahoj\r\nsvěte ?")));
  EXPECT_EQ(Editor->Text(), ItemText());

  SetItemText("", 0);
  Pane->InsertDate();
  const QString date = ToQString(ItemText());
  EXPECT_EQ(QLocale::system().toDate(date, QLocale::ShortFormat).toString(Qt::ISODate).right(5),
            "03-07");
  SetItemText("", 0);
  Pane->InsertTime();
  const QString time = ToQString(ItemText());
  EXPECT_TRUE(time.contains("05")) << time.toStdString();
  EXPECT_TRUE(time.contains("04")) << time.toStdString();
  SetItemText("", 0);
  Pane->InsertDateNadTime();
  EXPECT_EQ(ToQString(ItemText()), date + ' ' + time);
  EXPECT_EQ(Document->UndoName(), "Vložení");
}

class EditorAutoSaveTest : public EditorPaneTest {
 protected:
  void SetUp() override {
    EditorPaneTest::SetUp();
    Settings.SetBool("AutoSave", true);
    Settings.Set("AutoSaveTimeout", 10);
    Path = (Dir.Root() / "notes.zbd").string();
  }
  void Bind(const std::string& path) {
    Document->SetFileName(path);
    Document->SaveDocument();  // sets the last file tick
    Document->SetHasFile(true);
    Document->SetModified(false);
  }
  TTempDir Dir;
  std::string Path;
};

TEST_F(EditorAutoSaveTest, AModifiedDocumentIsSavedOnePeriodAfterTheLastSave) {
  Bind(Path);
  const std::string before = FileBytes(Path);
  Type("new text");
  Ticks.Advance(10 * 60000 - 1);
  Pane->IdleUpdate();
  EXPECT_EQ(FileBytes(Path), before);
  EXPECT_TRUE(Document->Modified());
  Ticks.Advance(1);
  Pane->IdleUpdate();
  EXPECT_NE(FileBytes(Path), before);
  EXPECT_FALSE(Document->Modified());
  EXPECT_EQ(Document->LastFileTick(), Ticks.Now);
  EXPECT_EQ(Pane->StatusPanelText(3), QStringLiteral("Soubor byl automaticky uložen."));
  EXPECT_EQ(Pane->StatusPanelText(1), "");
  Ticks.Advance(5001);
  Pane->IdleUpdate();
  EXPECT_EQ(Pane->StatusPanelText(3), "");

  // Switched off, nothing is saved however long it waits.
  Settings.SetBool("AutoSave", false);
  Type("x");
  Ticks.Advance(60 * 60000);
  Pane->IdleUpdate();
  EXPECT_TRUE(Document->Modified());
}

TEST_F(EditorAutoSaveTest, ADocumentWithoutItsFileIsNeverSavedAutomatically) {
  // Never saved, or its file failed to load (the window then drops the binding).
  Document->SetFileName(Path);
  Document->SetHasFile(false);
  Type("text");
  Ticks.Advance(11 * 60000);
  Pane->IdleUpdate();
  EXPECT_FALSE(std::filesystem::exists(Path));
  EXPECT_TRUE(Document->Modified());
}

TEST_F(EditorAutoSaveTest, AFailingAutomaticSaveIsReportedOnceUntilTheUserSaves) {
  Bind(Path);
  std::filesystem::create_directory(Dir.Root() / "gone");
  const std::string lost = (Dir.Root() / "gone" / "notes.zbd").string();
  Bind(lost);
  std::filesystem::remove_all(Dir.Root() / "gone");
  Type("text");
  Ticks.Advance(10 * 60000);
  Pane->IdleUpdate();
  EXPECT_EQ(ErrorsShown(Prompts), 1u);
  EXPECT_TRUE(Document->Modified());
  for (int i = 0; i < 3; ++i) {  // retried each period, quietly
    Ticks.Advance(10 * 60000);
    Pane->IdleUpdate();
  }
  EXPECT_EQ(ErrorsShown(Prompts), 1u);
  Pane->NoteManualSave();
  Ticks.Advance(10 * 60000);
  Pane->IdleUpdate();
  EXPECT_EQ(ErrorsShown(Prompts), 2u);
  // Once the folder is back the next retry saves.
  std::filesystem::create_directory(Dir.Root() / "gone");
  Ticks.Advance(10 * 60000);
  Pane->IdleUpdate();
  EXPECT_FALSE(Document->Modified());
  EXPECT_TRUE(std::filesystem::exists(lost));
}

// A file another program wrote since our last save is never overwritten by the automatic save;
// the status bar says so once. A save of our own (here the user's, after being asked) ends it.
TEST_F(EditorAutoSaveTest, AFileChangedByAnotherProgramIsNotSavedOver) {
  Bind(Path);
  using namespace std::chrono_literals;
  std::filesystem::last_write_time(Path, std::filesystem::last_write_time(Path) + 5s);
  const std::string theirs = FileBytes(Path);
  Type("text");
  for (int i = 0; i < 3; ++i) {
    Ticks.Advance(10 * 60000);
    Pane->IdleUpdate();
    if (i == 0) {
      EXPECT_TRUE(Pane->StatusPanelText(3).contains("změněn jiným programem"));
    }
    Ticks.Advance(6000);
    Pane->IdleUpdate();
    EXPECT_FALSE(Pane->StatusPanelText(3).contains("změněn jiným programem")) << i;
  }
  EXPECT_EQ(FileBytes(Path), theirs);
  EXPECT_TRUE(Document->Modified());
  EXPECT_TRUE(Prompts.Asked.empty());
  Bind(Path);
  Type("more");
  Ticks.Advance(10 * 60000);
  Pane->IdleUpdate();
  EXPECT_FALSE(Document->Modified());
}

TEST_F(EditorPaneTest, EditorFontAndLineWrappingOutliveTheWindow) {
  TTempDir dir;
  const std::string hive = dir.Path("registry.reg");
  {
    TRegistry registry(hive);
    std::unique_ptr<SettingsStore> store = CreateMainFormStore(registry);
    store->LoadSettings();
    Control->setFont(QFont("Courier New", 10));  // the window's design
    Pane->BindSettings(*store);
    // Nothing stored yet: the design holds.
    EXPECT_EQ(Control->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(Control->font().pointSize(), 10);
    EXPECT_NE(Control->lineWrapMode(), QPlainTextEdit::NoWrap);
    QFont font = Control->font();
    font.setPointSize(14);
    font.setBold(true);
    Control->setFont(font);
    Control->setLineWrapMode(QPlainTextEdit::NoWrap);
    store->SaveSettings();
  }
  TRegistry registry(hive);
  std::unique_ptr<SettingsStore> store = CreateMainFormStore(registry);
  store->LoadSettings();
  EXPECT_EQ(SettingToString(store->PropertyValue("PageText.Font.Style")), "fsBold");
  EXPECT_EQ(SettingToInt(store->PropertyValue("PageText.Font.Height")), -19);
  TPageTextEdit other;
  TEditorAdapter otherEditor(&other);
  TEditorPane otherPane(*Document, &other, otherEditor, Shell);
  otherPane.BindSettings(*store);
  EXPECT_EQ(other.font().family(), QStringLiteral("Courier New"));
  EXPECT_EQ(other.font().pointSize(), 14);
  EXPECT_TRUE(other.font().bold());
  EXPECT_FALSE(other.font().italic());
  EXPECT_EQ(other.lineWrapMode(), QPlainTextEdit::NoWrap);
}
