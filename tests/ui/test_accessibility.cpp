// What a screen reader is told and what the keyboard reaches: every control Tab can reach has a
// name and a role; the editor's name follows the active item; Tab goes through each dialog in the
// order it reads; the custom-drawn parts (colour swatches, the logo, the undo list, the about
// box's links) work without a mouse.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "MainFormFixture.h"
#include "options/OptionsForm.h"
#include "printing/ZBPrintForm.h"
#include "ui/AboutDlg.h"
#include "ui/EditorAdapter.h"
#include "ui/EditorPane.h"
#include "ui/ToolBars.h"
#include "ui/TopPanel.h"
#include "ui/UndoListForm.h"
#include "widgets/AccessibleAction.h"

namespace {

QAccessibleInterface* A(QObject* object) {
  return QAccessible::queryAccessibleInterface(object);
}

QString Name(QObject* object) {
  QAccessibleInterface* iface = A(object);
  return iface ? iface->text(QAccessible::Name) : QString();
}

bool Reachable(QWidget* widget, QWidget* window) {
  return widget->isVisibleTo(window) && (widget->focusPolicy() & Qt::TabFocus) &&
         !widget->focusProxy();
}

// Every control Tab can reach in the window whose name is empty or whose role is no control's,
// as "class objectName: why".
std::vector<std::string> Unnamed(QWidget* window) {
  std::vector<std::string> found;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!Reachable(w, window)) continue;
    QAccessibleInterface* iface = A(w);
    const std::string what = std::string(w->metaObject()->className()) + " " +
                             w->objectName().toStdString() + " '" +
                             (iface ? iface->text(QAccessible::Name).toStdString() : "") + "'";
    if (!iface)
      found.push_back(what + ": no interface");
    else if (iface->text(QAccessible::Name).trimmed().isEmpty())
      found.push_back(what + ": no name");
    else if (iface->role() == QAccessible::NoRole || iface->role() == QAccessible::Client)
      found.push_back(what + ": no role");
  }
  return found;
}

// The controls Tab reaches, in the order it reaches them, once round the window.
std::vector<QWidget*> TabChain(QWidget* window) {
  std::vector<QWidget*> chain;
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
    if (w->window() == window && Reachable(w, window)) chain.push_back(w);
  return chain;
}

// Whether a comes before b as the window reads: compared as the two children of their nearest
// common parent that hold them (a group box is read as one), top to bottom, a row left to right.
bool ReadsBefore(QWidget* a, QWidget* b) {
  for (QWidget* pa = a; pa; pa = pa->parentWidget())
    for (QWidget* pb = b; pb; pb = pb->parentWidget())
      if (pa->parentWidget() && pa->parentWidget() == pb->parentWidget()) {
        const QRect ra = pa->geometry(), rb = pb->geometry();
        constexpr int Row = 8;  // tops this close are one row
        if (std::abs(ra.top() - rb.top()) > Row) return ra.top() < rb.top();
        return ra.left() < rb.left();
      }
  return false;
}

std::string Describe(QWidget* w) {
  QString text = Name(w);
  return std::string(w->metaObject()->className()) + " '" + text.toStdString() + "'";
}

// The first pair of neighbours in the tab chain that read the other way round, or "".
std::string OutOfOrder(QWidget* window) {
  const std::vector<QWidget*> chain = TabChain(window);
  for (std::size_t i = 1; i < chain.size(); ++i)
    if (!ReadsBefore(chain[i - 1], chain[i]))
      return Describe(chain[i - 1]) + " before " + Describe(chain[i]);
  return "";
}

// ---- The window ----

TEST_F(MainFormTest, EveryControlOfTheWindowHasANameAndTheEditorSaysWhoseTextItIs) {
  Create();
  Form->show();
  for (const std::string& problem : Unnamed(Form.get())) ADD_FAILURE() << problem;
  EXPECT_EQ(Name(Form->Tree()->PageTree), "Strom stránek");
  EXPECT_EQ(A(Form->Tree()->PageTree)->role(), QAccessible::Tree);
  EXPECT_EQ(Name(Form->StandardBar()->UndoButton), "Zpět");
  EXPECT_EQ(Name(Form->StandardBar()->RedoButton), "Znovu");

  EXPECT_EQ(Name(Form->PageText), "Text stránky Strana 1");
  EXPECT_EQ(A(Form->PageText)->role(), QAccessible::EditableText);
  Doc().RenamePage("Nakup");
  EXPECT_EQ(Name(Form->PageText), "Text stránky Nakup");
  Form->Tree()->PageTree->setCurrentIndex(ItemAt(1));
  EXPECT_EQ(Name(Form->PageText), "Text skupiny Skupina 2");
  Doc().RenameGroup("Prace");
  EXPECT_EQ(Name(Form->PageText), "Text skupiny Prace");
  Form->Tree()->PageTree->setCurrentIndex(ItemAt(0, 0));
  EXPECT_EQ(Name(Form->PageText), "Text stránky Nakup");
}

TEST_F(MainFormTest, TheLogoIsALinkThatOpensTheWebPage) {
  Create();
  Form->show();
  QAccessibleInterface* logo = A(Form->TopPanel->LogoPanel);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->role(), QAccessible::Link);
  EXPECT_EQ(logo->text(QAccessible::Name), "Zabo 1.90");
  ASSERT_NE(logo->actionInterface(), nullptr);
  ASSERT_TRUE(logo->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  logo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(Shell.Urls.size(), 1u);
}

// ---- The dialogs ----

TEST_F(MainFormTest, EveryPageOfTheOptionsDialogIsNamedAndTabbedInReadingOrder) {
  Create();
  TOptionsForm dialog(*Registry, Dialogs, Shell);
  dialog.show();
  // Every control enabled, as the options that enable them would.
  for (QWidget* w : dialog.findChildren<QWidget*>()) w->setEnabled(true);
  for (int page = 0; page < dialog.PageList->count(); ++page) {
    SCOPED_TRACE(dialog.PageList->item(page)->text().toStdString());
    dialog.PageList->setCurrentRow(page);
    ASSERT_EQ(dialog.Notebook->currentIndex(), page);
    for (const std::string& problem : Unnamed(&dialog)) ADD_FAILURE() << problem;
    EXPECT_EQ(OutOfOrder(&dialog), "");
  }
  EXPECT_EQ(Name(dialog.PageList), "Stránky možností");
  EXPECT_EQ(Name(dialog.BitmapFileNameEdit), "Obrázek:");
  EXPECT_EQ(Name(dialog.FileNameEdit), "Otevřít jiný soubor:");
  EXPECT_EQ(Name(dialog.AutoSaveTimeoutUpDown), "Automaticky ukládat po");
  EXPECT_EQ(Name(dialog.UndoLimitUpDown), "Maximální počet kroků zpět:");
  EXPECT_EQ(Name(dialog.BitmapFileNameBtn), "Procházet…");
  EXPECT_EQ(Name(dialog.FileNameBtn), "Procházet…");
  // The page list offers its seven pages by name.
  QAccessibleInterface* list = A(dialog.PageList);
  ASSERT_NE(list, nullptr);
  QStringList pages;
  for (int i = 0; i < list->childCount(); ++i)
    if (list->child(i)->role() == QAccessible::ListItem) pages << list->child(i)->text(QAccessible::Name);
  EXPECT_EQ(pages, QStringList({"Editor", "Strom", "Horní panel", "Start programu", "Textové zkratky",
                                "ZaboTray", "Různé"}));
}

TEST_F(MainFormTest, TheColourSwatchesAreButtonsTheKeyboardPresses) {
  Create();
  TOptionsForm dialog(*Registry, Dialogs, Shell);
  dialog.show();
  dialog.PageList->setCurrentRow(TOptionsForm::PanelPage);
  dialog.GradientRadio->click();
  ASSERT_TRUE(dialog.GradientPanel1->isEnabled());
  ASSERT_FALSE(dialog.OneColorPanel->isEnabled());

  Dialogs.ColorAnswers = {QColor(10, 20, 30), QColor(40, 50, 60), QColor(1, 2, 3)};
  dialog.GradientPanel1->setFocus();
  QTest::keyClick(dialog.GradientPanel1, Qt::Key_Space);
  EXPECT_EQ(dialog.GradientPanel1->Color(), QColor(10, 20, 30));
  QTest::keyClick(dialog.GradientPanel1, Qt::Key_Return);
  EXPECT_EQ(dialog.GradientPanel1->Color(), QColor(40, 50, 60));

  QAccessibleInterface* swatch = A(dialog.GradientPanel2);
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->role(), QAccessible::Button);
  EXPECT_EQ(swatch->text(QAccessible::Name), "Barevný přechod, druhá barva");
  ASSERT_NE(swatch->actionInterface(), nullptr);
  swatch->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(dialog.GradientPanel2->Color(), QColor(1, 2, 3));
  EXPECT_EQ(swatch->text(QAccessible::Description), "červená 1, zelená 2, modrá 3");

  // A disabled swatch asks for nothing, by key or by its action.
  Dialogs.ColorAnswers = {QColor(9, 9, 9)};
  QTest::keyClick(dialog.OneColorPanel, Qt::Key_Space);
  A(dialog.OneColorPanel)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(Dialogs.ColorAnswers.size(), 1u);
}

TEST_F(MainFormTest, ThePrintDialogIsNamedAndTabbedInReadingOrder) {
  Create();
  TPrintForm dialog(*Registry, {"PDF"}, 0);
  dialog.show();
  dialog.PageLayoutBtn->click();  // the margins too
  for (const std::string& problem : Unnamed(&dialog)) ADD_FAILURE() << problem;
  EXPECT_EQ(OutOfOrder(&dialog), "");
  EXPECT_EQ(Name(dialog.TopMarginUpDown), "Nahoře:");
  EXPECT_EQ(Name(dialog.CopyCountUpDown), "Počet kopií:");
}

TEST_F(MainFormTest, TheAssociationDialogIsNamedAndTabbedInReadingOrder) {
  Create();
  bool checked = false;
  CheckDialogAnswer = [&](TCheckForm& form) {
    form.show();
    for (const std::string& problem : Unnamed(&form)) ADD_FAILURE() << problem;
    EXPECT_EQ(OutOfOrder(&form), "");
    EXPECT_EQ(Name(form.AssocView), "Typy souborů:");
    // The types are offered as items with their tick.
    QAccessibleInterface* view = A(form.AssocView);
    bool found = false;
    for (int i = 0; i < view->childCount(); ++i)
      found = found || view->child(i)->text(QAccessible::Name).contains("ZBD");
    EXPECT_TRUE(found);
    checked = true;
    return false;
  };
  Form->ToolsFileAssoc();
  EXPECT_TRUE(checked);
}

// A control without a label of its own reads as its caption does on the screen.
TEST(NameAfter, TheCaptionLosesItsMnemonicOnly) {
  const struct {
    const char* Caption;
    const char* Name;
  } cases[] = {{"&Obrázek:", "Obrázek:"},
               {"Otevřít jiný &soubor:", "Otevřít jiný soubor:"},
               {"Tisk && náhled", "Tisk & náhled"},
               {"&&&Ano", "&Ano"},
               {"Konec&", "Konec"},
               {"bez zkratky", "bez zkratky"}};
  QWidget widget;
  for (const auto& c : cases) {
    NameAfter(&widget, QString::fromUtf8(c.Caption));
    EXPECT_EQ(Name(&widget), QString::fromUtf8(c.Name)) << c.Caption;
  }
}

// What reaches assistive tools: each message's kind and texts, copied while it exists.
std::vector<std::string> Reached;

void RecordMessage(QAccessibleEvent* event) {
  std::string line = std::to_string(int(event->type()));
  switch (event->type()) {
    case QAccessible::TextInserted:
      line += " +" + static_cast<QAccessibleTextInsertEvent*>(event)->textInserted().toStdString();
      break;
    case QAccessible::TextRemoved:
      line += " -" + static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved().toStdString();
      break;
    case QAccessible::TextUpdated: {
      const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
      line += " -" + updated->textRemoved().toStdString() + " +" + updated->textInserted().toStdString();
      break;
    }
    default:
      break;
  }
  Reached.push_back(line);
}

// A screen reader hears what a password field shows, never what was typed into it.
TEST(HiddenText, AssistiveToolsGetWhatTheFieldShows) {
  // The handler the messages would otherwise reach stands in for the desktop's bridge.
  const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&RecordMessage);
  HideHiddenTextFromAssistiveTools();
  HideHiddenTextFromAssistiveTools();  // again: still one layer, not a loop
  const QAccessible::UpdateHandler hiding = QAccessible::installUpdateHandler(&RecordMessage);
  ASSERT_NE(hiding, &RecordMessage);

  const struct {
    QLineEdit::EchoMode Mode;
    const char* Heard;  // insert "tajne", remove "aj", replace "tajne" by "heslo", focus
  } cases[] = {{QLineEdit::Normal, "+tajne|-aj|-tajne +heslo"},
               {QLineEdit::Password, "+*****|-**|-***** +*****"},
               {QLineEdit::PasswordEchoOnEdit, "+*****|-**|-***** +*****"},
               {QLineEdit::NoEcho, "+|-|- +"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Mode));
    QLineEdit edit;
    edit.setEchoMode(c.Mode);
    Reached.clear();
    QAccessibleTextInsertEvent inserted(&edit, 0, "tajne");
    QAccessibleTextRemoveEvent removed(&edit, 1, "aj");
    QAccessibleTextUpdateEvent updated(&edit, 0, "tajne", "heslo");
    QAccessibleEvent focus(&edit, QAccessible::Focus);
    for (QAccessibleEvent* event : std::initializer_list<QAccessibleEvent*>{&inserted, &removed, &updated, &focus})
      hiding(event);
    ASSERT_EQ(Reached.size(), 4u);
    std::string heard;
    for (std::size_t i = 0; i < 3; ++i)
      heard += (i ? "|" : "") + Reached[i].substr(Reached[i].find(' ') + 1);
    EXPECT_EQ(heard, c.Heard);
    EXPECT_EQ(Reached[3], std::to_string(int(QAccessible::Focus)));
  }
  // Another kind of object is left alone.
  QLabel label;
  Reached.clear();
  QAccessibleTextInsertEvent labelled(&label, 0, "tajne");
  hiding(&labelled);
  EXPECT_EQ(Reached, std::vector<std::string>{std::to_string(int(QAccessible::TextInserted)) + " +tajne"});

  // The program's own layer again, over what was there before the test.
  QAccessible::installUpdateHandler(before == hiding ? nullptr : before);
  HideHiddenTextFromAssistiveTools();
}

TEST(AboutBox, TheLinksAreNamedAndTheKeyboardFollowsThem) {
  std::vector<QUrl> opened;
  TAboutInfo info{"Zabo", "1.90", "(c)", "zabo.example", "a@zabo.example", "Více textu"};
  TAboutDlg dialog(info, [&](const QUrl& url) { opened.push_back(url); });
  dialog.show();
  for (const std::string& problem : Unnamed(&dialog)) ADD_FAILURE() << problem;
  EXPECT_EQ(OutOfOrder(&dialog), "");
  EXPECT_EQ(Name(dialog.AdditionalMemo), "Dodatečné informace:");
  EXPECT_EQ(A(dialog.EmailLabel)->role(), QAccessible::Link);
  QTest::keyClick(dialog.EmailLabel, Qt::Key_Space);
  QTest::keyClick(dialog.WWWLabel, Qt::Key_Return);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].scheme(), "mailto");
  EXPECT_EQ(opened[1].host(), "zabo.example");
  EXPECT_TRUE(dialog.isVisible()) << "Enter on a link is not the OK button";
}

// ---- The undo list from the keyboard ----

class UndoListKeysTest : public MainFormTest {
 protected:
  void SetUp() override {
    Create();
    Form->show();
    for (int i = 0; i < 5; ++i) Doc().InsertText(0, 0, std::string(1, char('a' + i)));
    Form->Pane().IdleUpdate();
  }
  TUndoListForm& List() { return *Form->UndoListWindow(); }
  // Alt+Down on the focused button opens the list; the keys go to it while it waits.
  void OpenByKeys(bool redo, const std::function<void()>& whileOpen) {
    TSplitButton* button = redo ? Form->StandardBar()->RedoButton : Form->StandardBar()->UndoButton;
    bool ran = false;
    QTimer::singleShot(0, [&] {
      ran = true;
      whileOpen();
      if (List().isVisible()) List().hide();
    });
    QTest::keyClick(button, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(ran) << "the list did not open";
  }
  void Key(Qt::Key key) { QTest::keyClick(List().UndoList, key); }
};

TEST_F(UndoListKeysTest, DownTwiceAndEnterUndoesTwoStepsAndAScreenReaderSeesTheEntries) {
  OpenByKeys(false, [&] {
    QAccessibleInterface* list = A(List().UndoList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), "Zpět");
    EXPECT_EQ(list->role(), QAccessible::List);
    QStringList entries;
    for (int i = 0; i < list->childCount(); ++i)
      if (list->child(i)->role() == QAccessible::ListItem) entries << list->child(i)->text(QAccessible::Name);
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0], "Vložení \"e\"");
    EXPECT_EQ(QApplication::focusWidget(), List().UndoList);
    EXPECT_EQ(List().UndoList->currentRow(), -1);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    EXPECT_EQ(List().HighlightedCount(), 2);
    EXPECT_EQ(List().UndoList->currentRow(), 1);
    Key(Qt::Key_Return);
  });
  EXPECT_EQ(List().ChosenIndex, 1);
  EXPECT_EQ(Doc().UndoList().size(), 3u);
}

TEST_F(UndoListKeysTest, EndHighlightsEverythingAndEscUndoesNothing) {
  OpenByKeys(false, [&] {
    Key(Qt::Key_End);
    EXPECT_EQ(List().HighlightedCount(), 5);
    Key(Qt::Key_Home);
    EXPECT_EQ(List().HighlightedCount(), 1);
    Key(Qt::Key_Escape);
  });
  EXPECT_EQ(List().ChosenIndex, -1);
  EXPECT_EQ(Doc().UndoList().size(), 5u);
  // Enter before any entry is highlighted chooses nothing either.
  OpenByKeys(false, [&] { Key(Qt::Key_Return); });
  EXPECT_EQ(List().ChosenIndex, -1);
  EXPECT_EQ(Doc().UndoList().size(), 5u);
  // F4 opens the redo list the same way.
  Doc().Undo();
  Form->Pane().IdleUpdate();
  bool shown = false;
  QTimer::singleShot(0, [&] {
    shown = List().isVisible();
    EXPECT_EQ(Name(List().UndoList), "Znovu");
    List().hide();
  });
  QTest::keyClick(Form->StandardBar()->RedoButton, Qt::Key_F4);
  EXPECT_TRUE(shown);
}

}  // namespace
