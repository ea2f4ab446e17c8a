// The find and replace toolbar: the two boxes with their histories, the two buttons, the options
// menu, the two modes (search; replace) and the marks that show them in the menus.
//
// The search itself runs on the model (core/DocumentSearch); the window supplies the error box,
// the beep and a way to keep its views quiet while the search walks through the items.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <string>

#include "ToolBars.h"
#include "core/DocumentSearch.h"

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QToolButton;
class SettingsStore;
class TAppDocument;
class TEditorAdapter;

class TSearchReplaceBar : public TClosableToolBar {
  Q_OBJECT

 public:
  static constexpr int HistoryLimit = 20;

  TSearchReplaceBar(TAppDocument& document, TEditorAdapter& editor, QWidget* parent = nullptr);

  // ---- Controls ----
  QComboBox* FindCombo = nullptr;
  QWidget* ComboSep = nullptr;
  QComboBox* ReplaceCombo = nullptr;
  QToolButton* FindBtn = nullptr;
  QToolButton* ReplaceBtn = nullptr;
  QToolButton* OptionsBtn = nullptr;
  QMenu* SearchReplaceOptionsPopup = nullptr;
  QAction *SearchUpItem = nullptr, *SearchDownItem = nullptr, *CaseSensitiveItem = nullptr,
          *WholeWordsOnlyItem = nullptr;
  // The mode entries of the View menu's toolbar submenu and of the toolbar menu.
  QAction *SearchItem = nullptr, *ReplaceItem = nullptr, *SearchItem2 = nullptr,
          *ReplaceItem2 = nullptr;
  // Everything that shows a mode: checked exactly in that mode. Toolbar buttons join these.
  QList<QAction*> SearchMarks, ReplaceMarks;

  // ---- What the window supplies ----
  std::function<void(const std::exception&)> ShowError;
  std::function<void()> Beep;
  // Runs a step with the window's views following the model only once the step is over.
  std::function<void(const std::function<void()>&)> RunQuietly;
  std::function<void()> ScrollTree;

  // ---- Modes ----
  bool InSearchMode() const { return !isHidden() && !FReplaceShown; }
  bool InReplaceMode() const { return !isHidden() && FReplaceShown; }
  void ViewSearchBar();
  void ViewReplaceBar();
  void SearchReplaceBarClose();
  // The marks as the restored state says, when the window is first shown.
  void SetMarksFromState();

  // ---- Options ----
  void SROSearchUp();
  void SROSearchDown();
  TSearchOptions Options() const;

  // ---- Commands ----
  void Find();
  void Replace();
  // Enter and Ctrl+F in either box run Find; true when the key was taken.
  bool FindReplaceComboKeyDown(int key, Qt::KeyboardModifiers modifiers);

  // The box's text becomes the first entry of its list unless it is that entry already.
  static void UpdateHistory(QComboBox* combo);
  // The box's text as document bytes.
  static std::string ComboText(const QComboBox* combo);

  void BindSettings(SettingsStore& store);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* MakeCombo(const char* name, const QString& hint);
  QAction* MakeMark(QActionGroup* group, const QString& caption, const QString& hint);
  QAction* MakeOption(QActionGroup* group, const QString& caption, const QString& hint);
  void ShowReplaceControls(bool shown);
  void ToggleMode(bool replace);
  void SetMarks(bool search, bool replace);
  // The box's text joins its history; searched for in a locked notebook, it is kept from the
  // settings.
  void Remember(QComboBox* combo);

  TAppDocument& FDocument;
  TEditorAdapter& FEditor;
  bool FReplaceShown = false;
  QSet<QString> FPrivate;  // texts used in a locked notebook: they tell what it holds
  QAction *FComboSepAction = nullptr, *FReplaceComboAction = nullptr, *FReplaceBtnAction = nullptr;
};
