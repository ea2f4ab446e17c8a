/*
 * Runs the find and replace toolbar: two editable boxes with a history, Find and Replace buttons,
 * an options menu (direction, case, whole words), and two sets of mode marks that show, switch or
 * hide the bar. Each Find builds a new TDocumentSearch from the find box's text and the options.
 * Replace puts the replace box's text over the editor's selection through the document. Before
 * either runs, the box's text goes into its history. While the document is locked, that text also
 * goes into FPrivate, which BindSettings leaves out of what it saves. Keys typed in the boxes pass
 * through eventFilter, so Enter and Ctrl+F there run Find.
 */
#include "SearchReplaceBar.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QValidator>
#include <algorithm>

#include "EditorAdapter.h"
#include "core/AppDocument.h"
#include "core/Cp1250.h"
#include "platform/QtText.h"
#include "settings/SettingsStore.h"
#include "widgets/Hints.h"

namespace {

// What is typed or pasted into a box holds only characters a document can hold; any other
// becomes "?" at once, as in the editor, so the box shows what is searched for.
class TDocumentCharsValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // This never rejects anything. The text is rebuilt from the document's characters and returned
  // as Acceptable, so typing is altered but never blocked. Example: a character the document
  // cannot hold, stored as two UTF-16 units, with the caret after it at 5, comes back as one unit,
  // and the caret goes to 4.
  State validate(QString& input, int& pos) const override {
    std::string bytes;
    for (char32_t c : input.toUcs4()) bytes += ToModelChar(c);
    const QString fitted = ToQString(bytes);
    if (fitted != input) {
      // A pair of surrogates is one character: the caret moves back by what fell away.
      pos = std::clamp<int>(pos - static_cast<int>(input.size() - fitted.size()), 0,
                            static_cast<int>(fitted.size()));
      input = fitted;
    }
    return Acceptable;
  }
};

}  // namespace

TSearchReplaceBar::TSearchReplaceBar(TAppDocument& document, TEditorAdapter& editor,
                                     QWidget* parent)
    : TClosableToolBar(QString::fromUtf8("Hledání/nahrazení"), "SearchReplaceBar", parent),
      FDocument(document),
      FEditor(editor) {
  setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  setToolButtonStyle(Qt::ToolButtonTextOnly);

  FindCombo = MakeCombo("FindCombo", "Text k vyhledání|Text, který chcete vyhledat.");
  addWidget(FindCombo);
  // A fixed 6-pixel gap before the replace box. Its action is kept so the gap hides and shows
  // together with the replace controls.
  ComboSep = new QWidget(this);
  ComboSep->setObjectName("ComboSep");
  ComboSep->setFixedWidth(6);
  // A toolbar shows or hides an added widget through the action that addWidget returns. That is
  // why ShowReplaceControls switches these actions and not the widgets.
  FComboSepAction = addWidget(ComboSep);
  ReplaceCombo =
      MakeCombo("ReplaceCombo", "Text k nahrazení|Text, kterým chcete vyhledaný text nahradit.");
  FReplaceComboAction = addWidget(ReplaceCombo);

  auto makeButton = [this](const char* name, const QString& caption, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    SetHint(button, hint);
    return button;
  };
  FindBtn = makeButton("FindBtn", "Najít", "Najít|Najde zadaný text.");
  connect(FindBtn, &QToolButton::clicked, this, [this] { Find(); });
  addWidget(FindBtn);
  ReplaceBtn = makeButton("ReplaceBtn", "Nahradit", "Nahradit|Nahradí vybraný text jiným textem.");
  connect(ReplaceBtn, &QToolButton::clicked, this, [this] { Replace(); });
  FReplaceBtnAction = addWidget(ReplaceBtn);

  SearchReplaceOptionsPopup = new QMenu(this);
  SearchReplaceOptionsPopup->setObjectName("SearchReplaceOptionsPopup");
  auto* direction = new QActionGroup(this);
  // ExclusiveOptional lets a click on the checked direction clear it. SROSearchUp and
  // SROSearchDown run on triggered and check it again, so the menu alone never leaves both
  // directions off.
  direction->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  SearchUpItem = MakeOption(direction, "&Nahoru", "Nahoru|Nastaví vyhledávání směrem nahoru.");
  SearchDownItem = MakeOption(direction, "&Dolů", "Dolů|Nastaví vyhledávání směrem dolů.");
  SearchReplaceOptionsPopup->addSeparator();
  CaseSensitiveItem =
      MakeOption(nullptr, "&Rozlišovat malá a velká",
                 "Rozlišovat malá a velká|Zapne/vypne rozlišování malých a velkých písmen.");
  WholeWordsOnlyItem = MakeOption(nullptr, "&Pouze celá slova",
                                  "Pouze celá slova|Zapne/vypne vyhledávání celých slov.");
  // Down is the direction until the settings load another.
  SearchDownItem->setChecked(true);
  connect(SearchUpItem, &QAction::triggered, this, [this] { SROSearchUp(); });
  connect(SearchDownItem, &QAction::triggered, this, [this] { SROSearchDown(); });
  // The two check items flip their own marks when chosen.

  OptionsBtn = makeButton("OptionsBtn", "Volby", "Volby|Zobrazí volby vyhledávání.");
  OptionsBtn->setMenu(SearchReplaceOptionsPopup);
  OptionsBtn->setPopupMode(QToolButton::InstantPopup);
  addWidget(OptionsBtn);

  AddCloseButton();
  // Closed is given SearchReplaceBarClose, which clears all four marks.
  Closed = [this] { SearchReplaceBarClose(); };

  // Two groups of the same two marks. Each group allows none checked, so a hidden bar shows no
  // mark, and SetMarks keeps the two groups in step.
  auto* modes = new QActionGroup(this);
  modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  auto* modes2 = new QActionGroup(this);
  modes2->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  const QString searchHint = QString::fromUtf8("Hledání|Zobrazí/skryje panel nástrojů Hledání.");
  const QString replaceHint =
      QString::fromUtf8("Nahrazení|Zobrazí/skryje panel nástrojů Nahrazení.");
  SearchItem = MakeMark(modes, "&Hledání", searchHint);
  ReplaceItem = MakeMark(modes, "&Nahrazení", replaceHint);
  SearchItem2 = MakeMark(modes2, "&Hledání", searchHint);
  ReplaceItem2 = MakeMark(modes2, "&Nahrazení", replaceHint);
  SearchMarks = {SearchItem, SearchItem2};
  ReplaceMarks = {ReplaceItem, ReplaceItem2};
  for (QAction* mark : SearchMarks)
    connect(mark, &QAction::triggered, this, [this] { ViewSearchBar(); });
  for (QAction* mark : ReplaceMarks)
    connect(mark, &QAction::triggered, this, [this] { ViewReplaceBar(); });

  // The bar starts hidden and in search mode; choosing a mark shows it.
  ShowReplaceControls(false);
  hide();
}

QComboBox* TSearchReplaceBar::MakeCombo(const char* name, const QString& hint) {
  auto* combo = new QComboBox(this);
  combo->setObjectName(name);
  combo->setEditable(true);
  // NoInsert: pressing Enter adds nothing to the list, and only UpdateHistory decides what goes
  // in.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMinimumContentsLength(18);
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setValidator(new TDocumentCharsValidator(combo));
  for (QWidget* part : {static_cast<QWidget*>(combo), static_cast<QWidget*>(combo->lineEdit())}) {
    SetHint(part, hint);
    // The box has no label; a screen reader says its hint.
    part->setAccessibleName(ShortHint(hint));
  }
  // Keys reach the box, which hands them to its line edit itself.
  combo->installEventFilter(this);
  return combo;
}

QAction* TSearchReplaceBar::MakeMark(QActionGroup* group, const QString& caption,
                                     const QString& hint) {
  auto* action = new QAction(caption, group);
  action->setCheckable(true);
  SetHint(action, hint);
  return action;
}

QAction* TSearchReplaceBar::MakeOption(QActionGroup* group, const QString& caption,
                                       const QString& hint) {
  // Without a group, the action is owned by the bar. Every option is added to the options menu, so
  // that menu must exist before the first call.
  QAction* action = group ? new QAction(caption, group) : new QAction(caption, this);
  action->setCheckable(true);
  SetHint(action, hint);
  SearchReplaceOptionsPopup->addAction(action);
  return action;
}

// ---------------------------------------------------------------------------------------------
// Modes

void TSearchReplaceBar::ShowReplaceControls(bool shown) {
  // The settings read and write FReplaceShown for the replace controls.
  FReplaceShown = shown;
  FComboSepAction->setVisible(shown);
  FReplaceComboAction->setVisible(shown);
  FReplaceBtnAction->setVisible(shown);
}

void TSearchReplaceBar::SetMarks(bool search, bool replace) {
  for (QAction* mark : SearchMarks) mark->setChecked(search);
  for (QAction* mark : ReplaceMarks) mark->setChecked(replace);
}

// Choosing the mode the bar is in hides it; choosing the other one switches without hiding.
void TSearchReplaceBar::ToggleMode(bool replace) {
  // The mode, not the mark: the entry the user chose has already flipped its own mark.
  if (replace ? InReplaceMode() : InSearchMode()) {
    hide();
    SetMarks(false, false);
    return;
  }
  // Example: in search mode the user chooses Replace. The bar stays shown, the replace controls
  // appear, focus goes to the find box, and only the Replace marks are checked.
  show();
  ShowReplaceControls(replace);
  FindCombo->setFocus();
  SetMarks(!replace, replace);
}

void TSearchReplaceBar::ViewSearchBar() {
  ToggleMode(false);
}

void TSearchReplaceBar::ViewReplaceBar() {
  ToggleMode(true);
}

void TSearchReplaceBar::SearchReplaceBarClose() {
  SetMarks(false, false);
}

void TSearchReplaceBar::SetMarksFromState() {
  // The marks are derived from the mode, not from any mark's own checked state.
  SetMarks(InSearchMode(), InReplaceMode());
}

// ---------------------------------------------------------------------------------------------
// Options

void TSearchReplaceBar::SROSearchUp() {
  // Both are set explicitly because the group allows none checked: a click on the already checked
  // Up has just cleared it.
  SearchUpItem->setChecked(true);
  SearchDownItem->setChecked(false);
}

void TSearchReplaceBar::SROSearchDown() {
  SearchDownItem->setChecked(true);
  SearchUpItem->setChecked(false);
}

TSearchOptions TSearchReplaceBar::Options() const {
  TSearchOptions options;
  // Down wins when both are checked. None results when neither is, which the settings can bring
  // about by loading both as false.
  options.Direction = SearchDownItem->isChecked() ? TSearchDirection::Down
                      : SearchUpItem->isChecked() ? TSearchDirection::Up
                                                  : TSearchDirection::None;
  options.CaseSensitive = CaseSensitiveItem->isChecked();
  options.WholeWordsOnly = WholeWordsOnlyItem->isChecked();
  return options;
}

// ---------------------------------------------------------------------------------------------
// Commands

std::string TSearchReplaceBar::ComboText(const QComboBox* combo) {
  return ToModelText(combo->currentText());
}

void TSearchReplaceBar::UpdateHistory(QComboBox* combo) {
  const QString text = combo->currentText();
  // An empty list counts as having an empty first entry.
  const QString first = combo->count() > 0 ? combo->itemText(0) : QString();
  // Only the first entry is compared. The same text twice in a row is stored once, but a text
  // already further down is added again at the front. Example: history [abc, x] with text y gives
  // [y, abc, x], then entries are cut from the end down to HistoryLimit.
  if (text != first) {
    combo->insertItem(0, text);
    while (combo->count() > HistoryLimit) combo->removeItem(combo->count() - 1);
    // Inserting in front may have made the new entry the current one; the box keeps its text.
    combo->setCurrentIndex(-1);
    // Clearing the index blanks the edit text, so the text is set back.
    combo->setEditText(text);
  }
}

void TSearchReplaceBar::Remember(QComboBox* combo) {
  UpdateHistory(combo);
  // In a locked document the text is kept as private for the rest of the session. BindSettings
  // then drops it from the saved history and the saved text.
  if (FDocument.Locked()) FPrivate.insert(combo->currentText());
}

void TSearchReplaceBar::Find() {
  Remember(FindCombo);
  // With no active group (an empty document) nothing is searched, and nothing is found.
  bool found = false;
  if (FDocument.ActiveGroup() != -1) {
    try {
      // Each Find builds a new search from the current box text and options, and passes ScrollTree
      // on. When RunQuietly is set, it wraps the run.
      TDocumentSearch search(FDocument, ComboText(FindCombo), Options());
      search.ScrollTree = ScrollTree;
      auto run = [&] { found = search.Run(); };
      if (RunQuietly)
        RunQuietly(run);
      else
        run();
    } catch (const std::exception& error) {
      // The error is reported and no beep follows. When ShowError is unset, the error is dropped.
      if (ShowError) ShowError(error);
      return;
    }
  }
  // Beep, when set, sounds both for a failed search and for an empty document.
  if (!found && Beep) Beep();
}

void TSearchReplaceBar::Replace() {
  // The history is updated even when nothing gets replaced.
  Remember(ReplaceCombo);
  if (FDocument.ActiveGroup() == -1) return;
  try {
    // The editor's current selection is replaced with the replace text as it stands, whether or
    // not it is what Find found.
    FDocument.ReplaceText(FEditor.SelStart(), FEditor.SelLength(), ComboText(ReplaceCombo));
  } catch (const std::exception& error) {
    if (ShowError) ShowError(error);
  }
}

bool TSearchReplaceBar::FindReplaceComboKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const bool ctrlF = key == Qt::Key_F && (modifiers & Qt::ControlModifier) &&
                     !(modifiers & (Qt::AltModifier | Qt::ShiftModifier));
  if (!enter && !ctrlF) return false;
  // Enter in either box, the replace box included, runs Find, not Replace.
  Find();
  return true;
}

bool TSearchReplaceBar::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((watched == FindCombo || watched == ReplaceCombo) &&
      (type == QEvent::ShortcutOverride || type == QEvent::KeyPress)) {
    // Only these two carry a key; the boxes see paint, focus and mouse events here too.
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
      // Ctrl+F is the window's key elsewhere; in the boxes it finds.
      if (key->key() == Qt::Key_F && (key->modifiers() & Qt::ControlModifier)) {
        // Accepting the override makes Qt deliver Ctrl+F to the box as a KeyPress instead of
        // firing the window's shortcut. That KeyPress comes back through this filter and runs
        // Find.
        event->accept();
        return true;
      }
      // Undo is the document's, as the Edit menu says, here too: right after a replacement
      // the focus is still in the box.
      if (key->matches(QKeySequence::Undo)) {
        // The override is ignored and also filtered out. The box never sees it, so it cannot claim
        // Undo for its own text, and the window's shortcut runs instead.
        event->ignore();
        return true;
      }
    }
    if (type == QEvent::KeyPress && FindReplaceComboKeyDown(key->key(), key->modifiers()))
      return true;
  }
  // Every other event, and every other watched object, goes through the base handling.
  return QToolBar::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TSearchReplaceBar::BindSettings(SettingsStore& store) {
  auto bindCheck = [&store](const char* path, QAction* item) {
    store.BindBool(
        path, [item] { return item->isChecked(); }, [item](bool on) { item->setChecked(on); });
  };
  // Down before up: the group keeps one direction, the last one loaded.
  bindCheck("SearchDownItem.Checked", SearchDownItem);
  bindCheck("SearchUpItem.Checked", SearchUpItem);
  bindCheck("CaseSensitiveItem.Checked", CaseSensitiveItem);
  bindCheck("WholeWordsOnlyItem.Checked", WholeWordsOnlyItem);
  for (QComboBox* combo : {FindCombo, ReplaceCombo}) {
    const std::string name = combo->objectName().toStdString();
    // Private texts are left out of the saved list. On load, the list is cleared, takes at most
    // HistoryLimit items, and keeps whatever is in the edit field.
    store.BindStringList(
        name + ".Items.Strings",
        [this, combo] {
          std::vector<std::string> items;
          for (int i = 0; i < combo->count(); ++i)
            if (!FPrivate.contains(combo->itemText(i))) items.push_back(combo->itemText(i).toStdString());
          return items;
        },
        [combo](const std::vector<std::string>& items) {
          const QString text = combo->currentText();
          combo->clear();
          for (const std::string& item : items) {
            if (combo->count() >= HistoryLimit) break;
            // Items are saved as UTF-8 by toStdString and converted back through Utf8ToCp1250 when
            // loaded.
            combo->addItem(ToQString(Utf8ToCp1250(item)));
          }
          combo->setCurrentIndex(-1);
          combo->setEditText(text);
        });
    store.BindString(
        name + ".Text",
        [this, combo] {
          // A private current text is saved as an empty string.
          return FPrivate.contains(combo->currentText()) ? std::string() : combo->currentText().toStdString();
        },
        [combo](const std::string& text) { combo->setEditText(ToQString(Utf8ToCp1250(text))); });
  }
  // The replace controls show together; either value being true means replace mode.
  auto replaceShown = [this] { return FReplaceShown; };
  auto setReplaceShown = [this](bool shown) { ShowReplaceControls(shown); };
  // Both keys read FReplaceShown, and both set it when loaded.
  store.BindBool("ReplaceBtn.Visible", replaceShown, setReplaceShown);
  store.BindBool("ReplaceCombo.Visible", replaceShown, setReplaceShown);
}
