// Spell checking in the page editor: the red wavy underline under the misspelled words on
// screen, the suggestions and the personal dictionary at the top of the editor's context menu,
// and the switches of the Settings menu.
//
// Only what is on screen is checked, while it is painted, and a block's answer is kept until
// its text changes: a keystroke checks the line it changed, scrolling checks the lines that come
// into view, and a long page costs no more than a short one. The marks are drawn over the text
// and never reach the document, so find, printing and saving see the text as it is.
//
// A dictionary takes a while to load (a large one, half a second), so it loads on a thread of
// its own and the underline appears when it is ready; the window never waits for it.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "spelling/Dictionaries.h"
#include "spelling/WordTokenizer.h"

class QAction;
class QActionGroup;
class QMenu;
class QPainter;
class QRect;
class QString;
class QTextBlock;
class SettingsStore;
class TEditorAdapter;
class TEditorPane;
class TPageTextEdit;
class TSpellChecker;
class TSpellingService;

class TEditorSpelling : public QObject {
  Q_OBJECT

 public:
  // `desktopLocale` as in $LANG: the language checked in when the user has chosen none and no
  // Czech dictionary is installed.
  TEditorSpelling(TPageTextEdit* control, TEditorAdapter& editor, TEditorPane& pane,
                  std::unique_ptr<TSpellingService> service, std::string desktopLocale);
  ~TEditorSpelling() override;

  // The Settings menu's entries.
  QAction* SpellCheckItem;  // "Kontrola pravopisu"
  QMenu* LanguageItem;      // "Jazyk kontroly pravopisu"
  void AddToMenu(QMenu* settingsMenu);
  // The switch and the chosen language are kept with the window's settings; Start then begins
  // checking as they say (once; the switches act at once from then on).
  void BindSettings(SettingsStore& store);
  void Start();

  // What the user chose: the switch, and a language ("" until one is chosen from the menu).
  bool Wanted() const { return FWanted; }
  const std::string& ChosenLanguage() const { return FChosen; }
  // The language checked in now or as soon as its dictionary is loaded; "" while off.
  const std::string& Language() const { return FCode; }
  // A dictionary is loaded and in use.
  bool Ready() const;
  // Starts, and waits until the dictionary being loaded is in use (tests and measurements).
  void WaitForDictionary();

  void SetChecking(bool on);
  void SetLanguage(const std::string& code);

  // The misspelled words of the block's characters [from, to), as positions in the block.
  std::vector<TWordRange> Misspelled(const QTextBlock& block, int from, int to);
  // Draws the underline over the blocks of the exposed part of the viewport.
  void Paint(QPainter& painter, const QRect& exposed);
  // The context menu's entries for the word at a model offset: its suggestions, "Přidat do
  // slovníku" and "Ignorovat vše", put at the top of the menu; none when the word is spelled
  // right or checking is off.
  void PreparePopup(QMenu* popup, std::int32_t offset);
  // The word the context menu was last prepared for (code page 1250), "" when none.
  const std::string& PopupWord() const { return FPopupWord; }
  const std::vector<QAction*>& PopupEntries() const { return FPopupEntries; }

  TSpellingService& Service() { return *FService; }

 private:
  struct TCached {
    std::size_t Length;
    std::vector<TWordRange> Words;
  };
  std::vector<TWordRange> Misspelled(const QString& text, int from, int to);
  std::string EffectiveLanguage() const;
  void Apply();
  void TakeLoaded();
  void Changed();  // the marks may differ now: forget the answers, paint again
  void UpdateMenus();
  void AddWord(bool toDictionary);
  void ShowError(const std::exception& error);

  TPageTextEdit* FControl;
  TEditorAdapter& FEditor;
  TEditorPane& FPane;
  std::unique_ptr<TSpellingService> FService;
  TLanguageChoice FDefault;  // Czech, or the desktop's language, when installed
  bool FWanted = true;
  std::string FChosen;
  std::string FCode;
  bool FStarted = false;
  QActionGroup* FLanguageGroup;
  QPixmap FWave;  // the underline's strip, for FWaveHeight
  qreal FWaveHeight = 0;
  // Answers by the hash of the checked text; emptied when they may have changed and when full.
  std::unordered_map<std::size_t, TCached> FAnswers;
  std::vector<QAction*> FPopupEntries;
  std::string FPopupWord;
  std::int32_t FPopupStart = 0;
  // The dictionary being loaded, on a thread of its own that is never waited for: quitting while
  // a large dictionary loads does not wait for it, and a load the user has meanwhile replaced
  // by another choice ends on its own, unused.
  struct TLoad;
  std::shared_ptr<TLoad> FLoad;
  QTimer* FLoadPoll;
};
