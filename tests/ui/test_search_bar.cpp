// The find and replace bar in the real window: keys, modes and marks, the walk through the
// items as the user sees it, replacing and undoing, the histories and what persists.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "MainFormFixture.h"
#include "core/Cp1250.h"
#include "core/DocumentSearch.h"
#include "ui/EditorAdapter.h"
#include "ui/SearchReplaceBar.h"

namespace {

// Each byte folds to the byte of its lower-case letter, as the desktop's Unicode tables say.
TEST(CaseFolding, EveryByteFoldsToItsLowerCaseLetter) {
  for (int b = 0; b < 256; ++b) {
    const QChar lower = QChar(Cp1250ToUnicode(static_cast<unsigned char>(b))).toLower();
    const int byte = UnicodeToCp1250(lower.unicode());
    const int expected = byte >= 0 ? byte : b;
    EXPECT_EQ(FoldCp1250(static_cast<unsigned char>(b)), expected) << "byte " << b;
  }
}

class SearchBarTest : public MainFormTest {
 protected:
  // A document of groups, each "Name=own text" followed by pages "Name=text".
  struct TItem {
    std::string Name, Text;
  };
  struct TGroup {
    TItem Own;
    std::vector<TItem> Pages;
  };

  void Open(const std::vector<TGroup>& groups, int activeGroup = 0, int activePage = 0) {
    std::string path = Dir.Path("notes.zbd");
    {
      TNoListeners quiet;
      TAppDocument document;
      for (const TGroup& shape : groups) {
        auto group = std::make_unique<TZBDGroup>();
        group->SetName(Utf8ToCp1250(shape.Own.Name));
        group->SetText(Utf8ToCp1250(shape.Own.Text));
        for (const TItem& item : shape.Pages) {
          auto page = std::make_unique<TZBDPage>();
          page->SetName(Utf8ToCp1250(item.Name));
          page->SetText(Utf8ToCp1250(item.Text));
          group->Pages().Add(std::move(page));
        }
        document.Groups().Add(std::move(group));
      }
      document.SetActive(activeGroup, activePage);
      document.SetFileName(path);
      document.SaveDocument();
    }
    Create({QString::fromStdString(path)});
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }

  TSearchReplaceBar& Bar() { return *Form->SearchReplaceBar(); }

  // The active item and the editor's selection, as the user sees them.
  std::string Seen() {
    std::int32_t g = -1, p = -1;
    TPageTree::ItemPosition(TreeWidget().currentIndex(), g, p);
    return std::to_string(g) + "," + std::to_string(p) + " " +
           std::to_string(Form->Editor().SelStart()) + "+" +
           std::to_string(Form->Editor().SelLength()) + " [" + Cp1250ToUtf8(Form->Editor().Text()) +
           "] " + Form->PageTitle->text().toStdString();
  }

  void TypeIntoFind(const QString& text) {
    QTest::keyClick(Form.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Bar().FindCombo->lineEdit()->hasFocus());
    Bar().FindCombo->lineEdit()->clear();
    // Typed one character at a time, Czech letters too.
    for (char32_t c : text.toUcs4())
      QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                          QString::fromUcs4(&c, 1), Qt::NoModifier);
  }

  // Keys go where the desktop sends them: to the widget that has the focus.
  void Enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

  std::vector<std::string> History(QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
    return items;
  }
};

TEST_F(SearchBarTest, EnterStepsThroughTheMatchesAndOnIntoTheNextPage) {
  Open({{{"G", ""}, {{"One", "abc abc abc"}, {"Empty", ""}, {"Two", "x aBc"}}}});
  TypeIntoFind("ABC");
  EXPECT_TRUE(Bar().InSearchMode());
  const char* expected[] = {"0,0 0+3 [abc abc abc] One", "0,0 4+3 [abc abc abc] One",
                            "0,0 8+3 [abc abc abc] One", "0,2 2+3 [x aBc] Two"};
  // Enter and Ctrl+F in the box both find the next one.
  bool enter = true;
  for (const char* seen : expected) {
    if (enter)
      Enter();
    else
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    enter = !enter;
    EXPECT_EQ(Seen(), seen);
  }
  EXPECT_EQ(Prompts.Beeps, 0);
  // The empty page passed on the way got its caret at the start.
  EXPECT_EQ(Doc().Groups().Items(0)->Pages().Items(1)->SelStart(), 0);
  // No wrap-around: a beep, and the last item stays.
  Enter();
  EXPECT_EQ(Prompts.Beeps, 1);
  EXPECT_EQ(Seen(), "0,2 5+0 [x aBc] Two");
  EXPECT_TRUE(Prompts.Asked.empty());
  // The find box keeps the focus all along.
  EXPECT_TRUE(Bar().FindCombo->lineEdit()->hasFocus());
}

// An empty document has no active group: nothing is searched, and the beep says so as for any
// search that finds nothing.
TEST_F(SearchBarTest, FindInAnEmptyDocumentBeeps) {
  Open({}, -1, -1);
  ASSERT_EQ(Doc().ActiveGroup(), -1);
  TypeIntoFind("abc");
  Enter();
  EXPECT_EQ(Prompts.Beeps, 1);
  EXPECT_TRUE(Prompts.Asked.empty());
  EXPECT_TRUE(Bar().FindCombo->lineEdit()->hasFocus());
}

TEST_F(SearchBarTest, CzechCapitalsFindSmallLettersUnlessCaseMatters) {
  Open({{{"G", ""}, {{"A", "nic"}, {"B", "Žluťoučký kůň a řeřicha"}}}});
  TypeIntoFind(QString::fromUtf8("ŘEŘICHA"));
  Enter();
  EXPECT_EQ(Seen(), "0,1 16+7 [Žluťoučký kůň a řeřicha] B");
  Bar().CaseSensitiveItem->trigger();
  ASSERT_TRUE(Bar().CaseSensitiveItem->isChecked());
  Form->Editor().SetSelection(0, 0);
  Form->PushEditorSelection();
  Enter();
  EXPECT_EQ(Prompts.Beeps, 1);
}

TEST_F(SearchBarTest, SearchingUpFromAGroupGoesToTheEndOfThePreviousGroupsLastPage) {
  Open({{{"G1", ""}, {{"A", "the end"}, {"B", "other, the"}}}, {{"G2", "own text"}, {}}}, 1, -1);
  Bar().SROSearchUp();
  Bar().WholeWordsOnlyItem->trigger();
  TypeIntoFind("the");
  Enter();
  EXPECT_EQ(Seen(), "0,1 7+3 [other, the] B");
  Enter();
  EXPECT_EQ(Seen(), "0,0 0+3 [the end] A");
}

TEST_F(SearchBarTest, ReplaceIsOneUndoStepAndLeavesTheCaretBehindTheNewText) {
  Open({{{"G", ""}, {{"A", "one abc two"}}}});
  Bar().ReplaceItem->trigger();
  ASSERT_TRUE(Bar().InReplaceMode());
  QCoreApplication::processEvents();
  EXPECT_TRUE(Bar().ReplaceCombo->isVisible());
  Bar().FindCombo->setEditText("abc");
  Enter();
  ASSERT_EQ(Seen(), "0,0 4+3 [one abc two] A");
  Bar().ReplaceCombo->setFocus();
  QTest::keyClicks(QApplication::focusWidget(), "xy");
  QTest::mouseClick(Bar().ReplaceBtn, Qt::LeftButton);
  EXPECT_EQ(Seen(), "0,0 6+0 [one xy two] A");
  EXPECT_EQ(Doc().ActivePageObject()->Text(), "one xy two");
  EXPECT_EQ(History(Bar().ReplaceCombo), std::vector<std::string>{"xy"});
  Form->Pane().IdleUpdate();
  // Ctrl+Z where the focus still is, in the replace box, undoes the replacement.
  ASSERT_TRUE(Bar().ReplaceCombo->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Doc().ActivePageObject()->Text(), "one abc two");
  EXPECT_FALSE(Doc().CanUndo());
}

TEST_F(SearchBarTest, CtrlRInTheFindBoxRedoesAndNeverReplaces) {
  Open({{{"G", ""}, {{"A", "abc"}}}});
  Doc().InsertText(0, 0, "X");
  Doc().Undo();
  ASSERT_TRUE(Doc().CanRedo());
  TypeIntoFind("abc");
  Bar().ReplaceCombo->setEditText("zz");
  Form->Pane().IdleUpdate();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(Doc().ActivePageObject()->Text(), "Xabc");
  EXPECT_EQ(Bar().FindCombo->currentText().toStdString(), "abc");
}

TEST_F(SearchBarTest, HistoryComparesOnlyTheNewestEntryAndKeepsTwenty) {
  Open({{{"G", ""}, {{"A", "text"}}}});
  for (const char* text : {"a", "b", "b", "a"}) {
    Bar().FindCombo->setEditText(text);
    Bar().Find();
  }
  EXPECT_EQ(History(Bar().FindCombo), (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(Bar().FindCombo->currentText().toStdString(), "a");
  Bar().FindCombo->setEditText("");
  Bar().Find();
  EXPECT_EQ(History(Bar().FindCombo).front(), "");
  for (int i = 0; i < 30; ++i) {
    Bar().FindCombo->setEditText(QString::number(i));
    Bar().Find();
  }
  ASSERT_EQ(Bar().FindCombo->count(), 20);
  EXPECT_EQ(History(Bar().FindCombo).front(), "29");
  EXPECT_EQ(History(Bar().FindCombo).back(), "10");
}

TEST_F(SearchBarTest, ModesAndTheirMarks) {
  Open({{{"G", ""}, {{"A", "text"}}}});
  auto marks = [&] {
    std::string s;
    for (QAction* a : {Bar().SearchItem, Bar().SearchItem2, Bar().ReplaceItem, Bar().ReplaceItem2})
      s += a->isChecked() ? "x" : "-";
    QCoreApplication::processEvents();  // the bar lays its controls out when it next can
    return s + (Bar().isVisible() ? " shown" : " hidden") +
           (Bar().ReplaceCombo->isVisible() ? " replace" : "");
  };
  EXPECT_EQ(marks(), "---- hidden");
  struct {
    QAction* Entry;
    const char* After;
  } steps[] = {
      {Bar().SearchItem, "xx-- shown"},          {Bar().ReplaceItem2, "--xx shown replace"},
      {Bar().SearchItem2, "xx-- shown"},         {Bar().SearchItem, "---- hidden"},
      {Bar().ReplaceItem, "--xx shown replace"}, {Bar().ReplaceItem, "---- hidden"}};
  for (const auto& step : steps) {
    step.Entry->trigger();
    EXPECT_EQ(marks(), step.After) << step.Entry->text().toStdString();
  }
  // The entries stand in the View menu's toolbar submenu and in the toolbar menu.
  EXPECT_TRUE(Form->ToolbarsItem->actions().contains(Bar().SearchItem));
  EXPECT_TRUE(Form->ToolbarsItem->actions().contains(Bar().ReplaceItem));
  EXPECT_TRUE(Form->ToolbarPopup->actions().contains(Bar().SearchItem2));

  // Ctrl+F shows the bar in search mode; pressed again in the editor it only focuses the box.
  Form->PageText->setFocus();
  QTest::keyClick(Form->PageText, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(marks(), "xx-- shown");
  Form->PageText->setFocus();
  QTest::keyClick(Form->PageText, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(marks(), "xx-- shown");
  EXPECT_TRUE(Bar().FindCombo->lineEdit()->hasFocus());
  // From replace mode, Ctrl+F switches to search mode.
  Bar().ReplaceItem->trigger();
  Form->PageText->setFocus();
  QTest::keyClick(Form->PageText, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(marks(), "xx-- shown");

  // Pulled off the dock, the bar gets a close button, which clears every mark.
  EXPECT_FALSE(Bar().CloseBtn->isVisible());
  Q_EMIT Bar().topLevelChanged(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Bar().CloseBtn->isVisible());
  QTest::mouseClick(Bar().CloseBtn, Qt::LeftButton);
  EXPECT_EQ(marks(), "---- hidden");
}

TEST_F(SearchBarTest, F3FindsOnlyWhileTheBarIsShown) {
  Open({{{"G", ""}, {{"A", "abc abc"}}}});
  Bar().FindCombo->setEditText("abc");
  Form->PageText->setFocus();
  QTest::keyClick(Form->PageText, Qt::Key_F3);
  EXPECT_EQ(Form->Editor().SelLength(), 0);
  Bar().ViewSearchBar();
  Form->PageText->setFocus();
  QTest::keyClick(Form->PageText, Qt::Key_F3);
  EXPECT_EQ(Seen(), "0,0 0+3 [abc abc] A");
  QTest::keyClick(Form->PageText, Qt::Key_F3);
  EXPECT_EQ(Seen(), "0,0 4+3 [abc abc] A");
}

TEST_F(SearchBarTest, NoDirectionShowsTheErrorAndMovesNothing) {
  Open({{{"G", ""}, {{"A", "abc"}, {"B", "abc"}}}});
  Bar().SearchDownItem->setChecked(false);
  Bar().SearchUpItem->setChecked(false);
  Bar().FindCombo->setEditText("abc");
  Bar().Find();
  ASSERT_EQ(Prompts.Asked.size(), 1u);
  EXPECT_EQ(Prompts.Asked[0].Text, TDocumentSearch::NoDirectionMessage);
  EXPECT_EQ(Prompts.Asked[0].Icon, TMsgIcon::Error);
  EXPECT_EQ(Seen(), "0,0 0+0 [abc] A");
  EXPECT_EQ(Prompts.Beeps, 0);
}

TEST_F(SearchBarTest, CharactersADocumentCannotHoldBecomeQuestionMarks) {
  Open({{{"G", ""}, {{"A", "a?b"}}}});
  TypeIntoFind(QString::fromUtf8("a€b"));  // the euro sign is in the code page
  EXPECT_EQ(Bar().FindCombo->currentText(), QString::fromUtf8("a€b"));
  TypeIntoFind(QString::fromUtf8("a☃b"));
  EXPECT_EQ(Bar().FindCombo->currentText().toStdString(), "a?b");
  Enter();
  EXPECT_EQ(Seen(), "0,0 0+3 [a?b] A");
}

TEST_F(SearchBarTest, ChoicesHistoriesAndTheBarSurviveARestart) {
  Open({{{"G", ""}, {{"A", "text"}}}});
  Bar().ViewReplaceBar();
  Bar().SROSearchUp();
  Bar().WholeWordsOnlyItem->trigger();
  Bar().FindCombo->setEditText(QString::fromUtf8("první"));
  Bar().Find();
  Bar().FindCombo->setEditText(QString::fromUtf8("Žába"));
  Bar().ReplaceCombo->setEditText("nic");
  Restart();
  Form->show();
  EXPECT_TRUE(Bar().InReplaceMode());
  EXPECT_TRUE(Bar().ReplaceItem->isChecked());
  EXPECT_TRUE(Bar().ReplaceItem2->isChecked());
  EXPECT_FALSE(Bar().SearchItem->isChecked());
  EXPECT_TRUE(Bar().SearchUpItem->isChecked());
  EXPECT_FALSE(Bar().SearchDownItem->isChecked());
  EXPECT_TRUE(Bar().WholeWordsOnlyItem->isChecked());
  EXPECT_FALSE(Bar().CaseSensitiveItem->isChecked());
  EXPECT_EQ(History(Bar().FindCombo), std::vector<std::string>{"první"});
  EXPECT_EQ(Bar().FindCombo->currentText().toStdString(), "Žába");
  EXPECT_EQ(Bar().ReplaceCombo->currentText().toStdString(), "nic");
  EXPECT_EQ(Form->toolBarArea(&Bar()), Qt::TopToolBarArea);

  // Hidden, and moved to the bottom: so it comes back.
  Form->addToolBar(Qt::BottomToolBarArea, &Bar());
  Bar().ViewReplaceBar();
  Restart();
  Form->show();
  EXPECT_TRUE(Bar().isHidden());
  EXPECT_FALSE(Bar().ReplaceItem->isChecked());
  EXPECT_EQ(Form->toolBarArea(&Bar()), Qt::BottomToolBarArea);
}

// A long walk shows only where it ends: the tree's row, the title and the editor all follow.
TEST_F(SearchBarTest, AWalkThroughManyItemsShowsOnlyItsEnd) {
  std::vector<TGroup> groups;
  // Enough rows below the one found for the tree to bring it to its top.
  for (int g = 0; g < 80; ++g) {
    TGroup group{{"G" + std::to_string(g), "nothing"}, {}};
    for (int p = 0; p < 5; ++p)
      group.Pages.push_back({"P" + std::to_string(p), g == 5 && p == 3 ? "find me" : "x"});
    groups.push_back(group);
  }
  Open(groups);
  ASSERT_FALSE(Doc().Groups().Items(5)->Expanded());
  Bar().FindCombo->setEditText("me");
  Bar().Find();
  EXPECT_EQ(Seen(), "5,3 5+2 [find me] P3");
  EXPECT_TRUE(TreeWidget().isExpanded(ItemAt(5)));
  EXPECT_EQ(TreePicture(), ModelPicture());
  // The found row is at the top of the tree.
  EXPECT_EQ(TreeWidget().indexAt(QPoint(5, 2)), ItemAt(5, 3));
}

}  // namespace
