// Spell checking in the window's editor, on small dictionaries the tests write themselves: the
// underline on screen, the suggestions of the context menu as one undo step, the personal
// dictionary and "Ignorovat vše", the Settings menu's switches across a restart, and a desktop
// without dictionaries.
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <fstream>

#include "MainFormFixture.h"
#include "core/Cp1250.h"
#include "spelling/SpellingFixture.h"
#include "spelling/SpellingService.h"
#include "ui/EditorAdapter.h"
#include "ui/EditorSpelling.h"

namespace {

const char* const CzechAff = "SET UTF-8\nTRY áéíóúýčďěňřšťůžaeioulnrst\n";
const std::vector<std::string> CzechWords = {"dnes", "jsem", "koupil", "mléko", "a", "chleba",
                                             "příliš"};
const std::vector<std::string> EnglishWords = {"today", "I", "bought", "milk"};

class EditorSpellingTest : public MainFormTest {
 protected:
  EditorSpellingTest() {
    WriteDictionary(Dictionaries, "cs_CZ", CzechAff, CzechWords);
    WriteDictionary(Dictionaries, "en_US", CzechAff, EnglishWords);
    DictionaryFolders = {Dictionaries.Root().string()};
  }

  TTempDir Dictionaries;

  TEditorSpelling& Spelling() { return Form->Spelling(); }

  // A window with the text typed into its first page, the dictionary loaded.
  void Start(const char* typed) {
    Create();
    Form->show();
    Form->PageText->setFocus();
    QTest::keyClicks(Form->PageText, typed);
    Spelling().WaitForDictionary();
  }

  // The misspelled words of the editor's first line, as text.
  std::vector<std::string> Marked() {
    const QTextBlock block = Form->PageText->document()->firstBlock();
    std::vector<std::string> words;
    for (const TWordRange& r : Spelling().Misspelled(block, 0, block.length() - 1))
      words.push_back(block.text().mid(static_cast<qsizetype>(r.Start),
                                       static_cast<qsizetype>(r.Length)).toStdString());
    return words;
  }

  // The context menu as prepared for a click into the first occurrence of `word`.
  QMenu& MenuAt(const std::string& word) {
    const std::string text = Doc().ActivePageObject()->Text();
    const std::size_t at = text.find(word);
    EXPECT_NE(at, std::string::npos) << word;
    Form->Editor().SetSelStart(static_cast<std::int32_t>(at + 1));
    Form->Pane().PageTextPopupPopup(nullptr);
    return *Form->Pane().PageTextPopup;
  }

  static QAction* Entry(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
      if (action->text() == text) return action;
    return nullptr;
  }

  // Pixels of the underline's red in the editor as it paints now.
  int RedPixels() {
    const QImage image = Form->PageText->viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        red += c.red() > 150 && c.green() < 110 && c.blue() < 110;
      }
    return red;
  }
};

TEST_F(EditorSpellingTest, CzechIsTheDefaultAndOnlyTheUnknownWordIsUnderlined) {
  Start("Dnes jsem koupil mleko a chleba");
  EXPECT_EQ(Spelling().Language(), "cs_CZ");
  EXPECT_TRUE(Spelling().SpellCheckItem->isChecked());
  // "Dnes" at a sentence start is the dictionary's "dnes".
  EXPECT_EQ(Marked(), std::vector<std::string>{"mleko"});
  EXPECT_GT(RedPixels(), 0);
  // Underlines are display only: the page keeps its text.
  EXPECT_EQ(Doc().ActivePageObject()->Text(), "Dnes jsem koupil mleko a chleba");
}

TEST_F(EditorSpellingTest, ASuggestionReplacesTheWordAsOneUndoStep) {
  Start("Dnes jsem koupil mleko a chleba");
  QMenu& menu = MenuAt("mleko");
  const std::string mleko = Utf8ToCp1250("mléko");
  EXPECT_EQ(Spelling().PopupWord(), "mleko");
  // The suggestions come first, in bold, before the menu's usual entries.
  QAction* first = menu.actions().value(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), QStringLiteral("mléko"));
  EXPECT_TRUE(first->font().bold());
  ASSERT_NE(Entry(menu, QStringLiteral("Přidat do &slovníku")), nullptr);
  ASSERT_NE(Entry(menu, QStringLiteral("&Ignorovat vše")), nullptr);
  EXPECT_LT(menu.actions().indexOf(first), menu.actions().indexOf(Form->Pane().UndoItem2));

  first->trigger();
  TZBDPage* page = Doc().ActivePageObject();
  EXPECT_EQ(page->Text(), "Dnes jsem koupil " + mleko + " a chleba");
  EXPECT_EQ(Doc().UndoName(), "Náhrada");
  EXPECT_TRUE(Marked().empty());
  Form->Pane().EditUndo();
  EXPECT_EQ(page->Text(), "Dnes jsem koupil mleko a chleba");
  EXPECT_EQ(Doc().UndoName(), "Psaní");  // the typing before it is a step of its own
  Form->Pane().EditRedo();
  EXPECT_EQ(page->Text(), "Dnes jsem koupil " + mleko + " a chleba");
}

TEST_F(EditorSpellingTest, ASpelledRightWordGetsNoEntriesAndTheMenuIsAsBefore) {
  Start("Dnes jsem koupil mleko a chleba");
  QMenu& menu = MenuAt("mleko");
  const qsizetype withEntries = menu.actions().size();
  MenuAt("chleba");
  EXPECT_EQ(Spelling().PopupWord(), "");
  EXPECT_LT(menu.actions().size(), withEntries);
  EXPECT_EQ(menu.actions().value(0), Form->Pane().OpenInBrowserItem);
}

TEST_F(EditorSpellingTest, AddedWordsStayAcrossARestartIgnoredOnesDoNot) {
  Start("chlebik rohlik");
  EXPECT_EQ(Marked(), (std::vector<std::string>{"chlebik", "rohlik"}));
  const int before = RedPixels();
  MenuAt("chlebik");
  Entry(*Form->Pane().PageTextPopup, QStringLiteral("Přidat do &slovníku"))->trigger();
  MenuAt("rohlik");
  Entry(*Form->Pane().PageTextPopup, QStringLiteral("&Ignorovat vše"))->trigger();
  // Unmarked at once, on screen too.
  EXPECT_TRUE(Marked().empty());
  EXPECT_LT(RedPixels(), before);
  EXPECT_EQ(RedPixels(), 0);
  EXPECT_EQ(ReadBytes(Dir.Path("dictionary.txt")), "chlebik\n");

  Restart();
  Form->show();
  QTest::keyClicks(Form->PageText, "chlebik rohlik");
  Spelling().WaitForDictionary();
  EXPECT_EQ(Marked(), std::vector<std::string>{"rohlik"});
}

TEST_F(EditorSpellingTest, TheLanguageAndTheSwitchAreKeptAcrossARestart) {
  Start("today I bought mleko");
  EXPECT_EQ(Marked(), (std::vector<std::string>{"today", "I", "bought", "mleko"}));
  QAction* english = nullptr;
  for (QAction* item : Spelling().LanguageItem->actions())
    if (item->data().toString() == "en_US") english = item;
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(english->text(), QStringLiteral("angličtina (USA)"));
  english->trigger();
  Spelling().WaitForDictionary();
  EXPECT_TRUE(english->isChecked());
  EXPECT_EQ(Marked(), std::vector<std::string>{"mleko"});

  Restart();
  Form->show();
  QTest::keyClicks(Form->PageText, "today I bought mleko");
  Spelling().WaitForDictionary();
  EXPECT_EQ(Spelling().Language(), "en_US");
  EXPECT_EQ(Marked(), std::vector<std::string>{"mleko"});

  Spelling().SpellCheckItem->trigger();  // off
  EXPECT_FALSE(Spelling().SpellCheckItem->isChecked());
  EXPECT_TRUE(Marked().empty());
  EXPECT_EQ(RedPixels(), 0);
  Restart();
  EXPECT_FALSE(Spelling().Wanted());
  EXPECT_EQ(Spelling().Language(), "");
  EXPECT_FALSE(Spelling().SpellCheckItem->isChecked());
}

// Dictionaries load on their own threads; choices made faster than they load end in the last
// one, whatever order the loads finish in.
TEST_F(EditorSpellingTest, QuickSwitchesEndInTheLastChosenLanguage) {
  Start("today mleko");
  for (const char* code : {"en_US", "cs_CZ", "en_US", "cs_CZ", "en_US"}) Spelling().SetLanguage(code);
  Spelling().WaitForDictionary();
  QApplication::processEvents();  // the loads' late reports change nothing
  EXPECT_EQ(Spelling().Service().Language(), "en_US");
  EXPECT_EQ(Marked(), std::vector<std::string>{"mleko"});
}

// A chosen dictionary that has gone from the desktop: Czech again, and the choice is kept for
// when it comes back.
TEST_F(EditorSpellingTest, AChosenLanguageNoLongerInstalledFallsBackToTheDefault) {
  Preset([](SettingsStore& store) { store.SetPropertyValue("SpellCheckLanguageItem.Code", "de_DE"); });
  Start("mleko");
  EXPECT_EQ(Spelling().Language(), "cs_CZ");
  EXPECT_EQ(Spelling().ChosenLanguage(), "de_DE");
}

TEST_F(EditorSpellingTest, WithoutDictionariesCheckingIsOffAndTheEntrySaysWhy) {
  DictionaryFolders = {Dir.Path("none")};
  Start("Dnes jsem koupil mleko");
  EXPECT_FALSE(Spelling().Ready());
  EXPECT_FALSE(Spelling().SpellCheckItem->isEnabled());
  EXPECT_FALSE(Spelling().SpellCheckItem->isChecked());
  EXPECT_TRUE(Spelling().SpellCheckItem->statusTip().contains("hunspell-cs"))
      << Spelling().SpellCheckItem->statusTip().toStdString();
  EXPECT_TRUE(Marked().empty());
  MenuAt("mleko");
  EXPECT_EQ(Form->Pane().PageTextPopup->actions().value(0), Form->Pane().OpenInBrowserItem);
  EXPECT_EQ(RedPixels(), 0);
}

// A damaged dictionary is switched off with a hint, never a crash.
TEST_F(EditorSpellingTest, ADictionaryThatCannotBeLoadedSwitchesCheckingOff) {
  WriteBytes(Dictionaries.Path("cs_CZ.aff"), "SET KOI8-NONSENSE\n");
  Start("mleko");
  EXPECT_FALSE(Spelling().Ready());
  EXPECT_FALSE(Spelling().SpellCheckItem->isChecked());
  EXPECT_TRUE(Spelling().SpellCheckItem->statusTip().contains("cs_CZ"))
      << Spelling().SpellCheckItem->statusTip().toStdString();
  EXPECT_TRUE(Marked().empty());
}

// A line longer than the part checked whole is checked where it is on screen.
TEST_F(EditorSpellingTest, AVeryLongLineIsUnderlinedWhereItIsShown) {
  Create();
  Form->show();
  std::string text = "mleko";
  while (text.size() < 20000) text += " dnes jsem koupil chleba";
  Form->Document()->InsertText(0, 0, text);
  Spelling().WaitForDictionary();
  Form->PageText->verticalScrollBar()->setValue(0);
  EXPECT_GT(RedPixels(), 0);
}

}  // namespace
