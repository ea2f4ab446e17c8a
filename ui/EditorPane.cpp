/*
 * Connects the editor control to the document model: the constructor sets the control's hooks, so
 * keys, mouse, wheel and context menu reach the Page* handlers. Each edit goes to the model first,
 * inside a TDetached guard, and the control then applies the byte itself, so model and screen
 * change in step. Commands (cut, copy, paste, undo, date, time and shortcut text) are QActions
 * built in CreateActions. IdleUpdate enables them each time the event loop is about to wait, and
 * also drives the status panels, the expiry of transient messages and the automatic save. Model
 * errors go through Guarded and Report. Free helpers find links, work out list continuations,
 * scale font sizes and draw the modified mark.
 */
#include "EditorPane.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "EditorAdapter.h"
#include "core/ExtendedMemoryStream.h"
#include "core/SysErrors.h"
#include "core/ZBDocumentObjects.h"
#include "platform/QtServices.h"
#include "platform/QtText.h"
#include "settings/SettingsStore.h"
#include "widgets/FontSettings.h"
#include "widgets/Hints.h"

namespace {

constexpr const char* LinkPrefixes[] = {
    "ftp:", "http:", "gopher:", "mailto:", "news:", "telnet:", "file:", "www.", "ftp."};
// The bytes a link run may contain. A space, a double quote, brackets or any byte outside this set
// ends the run.
constexpr const char LinkCharacters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#%~;/?:@=&$-_.+!*',";
// Milliseconds a transient message stays in panel 3 before IdleUpdate puts the saved text back,
// measured on the Ticks service.
constexpr std::int32_t MessageLifetimeMs = 5000;

const QString CutHint = QStringLiteral("Vyjmout|Přesune výběr do schránky.");
const QString CopyHint = QStringLiteral("Kopírovat|Zkopíruje výběr do schránky.");
const QString PasteHint = QStringLiteral("Vložit|Vloží obsah schránky.");
const QString DeleteHint = QStringLiteral("Smazat|Smaže výběr.");
const QString SelectAllHint = QStringLiteral("Vybrat vše|Vybere celý text.");

// The NUL check is needed because strchr also finds the array's terminating NUL, which would make
// '\0' count as a link character.
bool IsLinkCharacter(char c) {
  return c != '\0' && std::strchr(LinkCharacters, c) != nullptr;
}

// The action is parented to `parent`, which owns it. An empty key sequence leaves the action
// without a shortcut.
QAction* NewAction(QObject* parent, const QString& caption, const QString& hint,
                   const QKeySequence& shortcut = {}) {
  auto* action = new QAction(caption, parent);
  SetHint(action, hint);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

// Several actions are set by the window rather than created here (the buttons, SaveItem, the print
// items) and may be null, so this skips a null action.
void SetEnabled(QAction* action, bool enabled) {
  if (action) action->setEnabled(enabled);
}

// Keypad is dropped so that keypad keys pass the exact modifier tests such as m == Qt::NoModifier.
// PageTextKeyDown still reads the raw modifiers where the keypad matters.
Qt::KeyboardModifiers Modifiers(const QKeyEvent* e) {
  return e->modifiers() & ~Qt::KeypadModifier;
}

// Key_Enter is the keypad key and Key_Return the main one; both count as Enter.
bool IsEnter(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The next list letter within [first, last), or nothing.
std::string NextLetterItem(const std::string& a, std::size_t s, char first, char last) {
  // Needs a letter, a '.' or ')' and then a space, so s + 2 must lie inside a. The range excludes
  // `last`, so "Z." or "z)" yields nothing rather than running past the alphabet. Example: "b) x"
  // at s = 0 gives "c)".
  if (s + 2 >= a.size()) return {};
  char letter = a[s];
  char delimiter = a[s + 1];
  if (letter < first || letter >= last) return {};
  if ((delimiter != '.' && delimiter != ')') || a[s + 2] != ' ') return {};
  return std::string{static_cast<char>(letter + 1), delimiter};
}

// Digits followed by '.' or ')' and a space. Leading zeros are lost: "007. x" gives "8.", and "9)
// x" gives "10)".
std::string NextNumberItem(const std::string& a, std::size_t s) {
  std::size_t j = s;
  while (j < a.size() && a[j] >= '0' && a[j] <= '9') ++j;
  // j == s means there are no digits; j + 1 >= size leaves no room for the delimiter and its
  // space.
  if (j == s || j + 1 >= a.size()) return {};
  if ((a[j] != '.' && a[j] != ')') || a[j + 1] != ' ') return {};
  std::int64_t value = 0;
  for (std::size_t k = s; k < j; ++k) {
    value = value * 10 + (a[k] - '0');
    // Checked after each digit, so value never exceeds 2147483647 * 10 + 9 and cannot overflow 64
    // bits before the throw.
    if (value > 2147483647)
      throw EConvertError("'" + a.substr(s, j - s) + "' is not a valid integer value");
  }
  // Counted in 64 bits: 2147483647 continues with 2147483648, not with a negative number.
  return std::to_string(value + 1) + a[j];
}

}  // namespace

bool IsLink(const std::string& text) {
  return std::any_of(std::begin(LinkPrefixes), std::end(LinkPrefixes),
                     [&](const char* prefix) { return text.starts_with(prefix); });
}

// The bullets are tested first, then an upper-case letter, a lower-case letter and a number, in
// that order. One space is appended to the text so that a marker ending the text, such as "a."
// with nothing after it, still has its space. The result is the next marker plus a space, for
// example "b) item" gives "c) ", or an empty string when the line starts no list.
std::string ListContinuation(const std::string& text, std::size_t start) {
  for (const char* bullet : {"* ", "- "})
    if (text.compare(start, 2, bullet) == 0) return bullet;
  const std::string a = text + ' ';
  std::string next = NextLetterItem(a, start, 'A', 'Z');
  if (next.empty()) next = NextLetterItem(a, start, 'a', 'z');
  if (next.empty()) next = NextNumberItem(a, start);
  return next.empty() ? next : next + ' ';
}

// delta is the wheel's angleDelta, one notch usually being 120. A positive delta divides the size
// by delta/100, so 10 points becomes 8 (8.33 rounded); a negative delta multiplies, so 10 points
// becomes 12. A zero delta only clamps. With 15 points and delta -50 the result is 7.5, which
// nearbyint rounds to 8.
int ZoomedFontSize(int points, int delta) {
  if (delta == 0) return std::clamp(points, MinFontPoints, MaxFontPoints);
  double size = delta < 0 ? points * (-delta / 100.0) : points / (delta / 100.0);
  // nearbyint rounds halves to even in the default rounding mode.
  double rounded = std::nearbyint(size);
  return static_cast<int>(std::clamp(rounded, double{MinFontPoints}, double{MaxFontPoints}));
}

// Only the text "*" is drawn, as a 6-pixel dot centred on the button-coloured panel. Any other
// text leaves the panel as the frame painted it.
void StatusBarDrawPanel(QPainter& painter, const QRect& rect, const QString& text) {
  if (text != QLatin1String("*")) return;
  const QPalette palette = QApplication::palette();
  painter.fillRect(rect, palette.color(QPalette::Button));
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette.color(QPalette::WindowText));
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPoint c = rect.center();
  painter.drawEllipse(QRect(c.x() - 3, c.y() - 3, 6, 6));
}

TModifiedPanel::TModifiedPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

// Repaints only on a real change; IdleUpdate sets this panel's text on every idle pass.
void TModifiedPanel::setText(const QString& text) {
  if (text == FText) return;
  FText = text;
  update();
}

void TModifiedPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  StatusBarDrawPanel(painter, contentsRect(), FText);
}

// ---------------------------------------------------------------------------------------------

// The active item's listener is taken away for the life of the guard and given back after, so
// the model changes without rewriting the control.
class TEditorPane::TDetached {
 public:
  // A page takes precedence over a group. When neither is active nothing is silenced and the guard
  // does nothing.
  explicit TDetached(TAppDocument& document) {
    if (TZBDPage* page = document.ActivePageObject())
      Page.emplace(*page);
    else if (TZBDGroup* group = document.ActiveGroupObject())
      Group.emplace(*group);
  }

 private:
  std::optional<TSilenced<TZBDPage>> Page;
  std::optional<TSilenced<TZBDGroup>> Group;
};

// The pane is a QObject child of the control, so Qt deletes it together with the control. The
// hooks below capture `this` and never outlive it.
TEditorPane::TEditorPane(TAppDocument& document, TPageTextEdit* control, TEditorAdapter& editor,
                         IShell& shell)
    : QObject(control), FDocument(document), FControl(control), FEditor(editor), FShell(shell) {
  FPanels[0] = QStringLiteral("1:1");
  FPanels[2] = QStringLiteral("Vkládání");
  CreateActions();

  control->OnKeyDown = [this](QKeyEvent* e) { return PageTextKeyDown(e); };
  control->OnKeyPress = [this](char& byte) { PageTextKeyPress(byte); };
  control->OnKeyUp = [this](QKeyEvent* e) { PageTextKeyUp(e); };
  control->OnMouseUp = [this](QMouseEvent*) { PushEditorSelection(); };
  control->OnDoubleClick = [this](QMouseEvent*) { PageTextDblClick(); };
  control->OnWheel = [this](QWheelEvent* e) { return PageTextMouseWheel(e); };
  // Only a mouse-opened menu passes its point, so that the caret moves under the click. A
  // keyboard-opened menu works at the current caret. IdleUpdate runs before popup so that the
  // items' enabled states are current.
  control->OnContextMenu = [this](QContextMenuEvent* e) {
    QPoint point = e->pos();
    PageTextPopupPopup(e->reason() == QContextMenuEvent::Mouse ? &point : nullptr);
    IdleUpdate();
    PageTextPopup->popup(e->globalPos());
  };

  // The idle routine runs each time the event loop is about to wait, as an idle handler would;
  // a save it decides on is posted, so no file is written from inside the wait.
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    // FFromEventLoop blocks re-entry while IdleUpdate runs, and tells IdleUpdate that it was
    // called from the wait, so that it posts the automatic save instead of doing it.
    FIdleConnection = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (FFromEventLoop) return;
      FFromEventLoop = true;
      IdleUpdate();
      FFromEventLoop = false;
    });
  }
}

// Disconnected first, so that aboutToBlock cannot call IdleUpdate on a pane that is part way
// through destruction.
TEditorPane::~TEditorPane() {
  disconnect(FIdleConnection);
  // The menus have no parent widget (a disabled editor would disable them); they go with us.
  delete InsertItem;
  delete PageTextPopup;
}

// The main-menu actions carry the shortcuts. The popup copies (the "2" and "3" items) have none
// and share the same handlers through the connect loops at the end.
void TEditorPane::CreateActions() {
  CutItem = NewAction(this, QStringLiteral("&Vyjmout"), CutHint, QKeySequence("Ctrl+X"));
  CopyItem = NewAction(this, QStringLiteral("&Kopírovat"), CopyHint, QKeySequence("Ctrl+C"));
  PasteItem = NewAction(this, QStringLiteral("V&ložit"), PasteHint, QKeySequence("Ctrl+V"));
  DeleteItem = NewAction(this, QStringLiteral("&Smazat"), DeleteHint);
  SelectAllItem =
      NewAction(this, QStringLiteral("Vybr&at vše"), SelectAllHint, QKeySequence("Ctrl+A"));
  CutItem->setObjectName("CutItem");
  CopyItem->setObjectName("CopyItem");
  PasteItem->setObjectName("PasteItem");
  DeleteItem->setObjectName("DeleteItem");
  SelectAllItem->setObjectName("SelectAllItem");

  InsertItem = new QMenu(QStringLiteral("V&ložit"));
  InsertItem->setObjectName("InsertItem");
  DateItem = NewAction(this, QStringLiteral("&Datum"),
                       QStringLiteral("Vložit datum|Vloží aktuální datum na pozici kurzoru."),
                       QKeySequence("Shift+F5"));
  TimeItem = NewAction(this, QStringLiteral("&Čas"),
                       QStringLiteral("Vložit čas|Vloží aktuální čas na pozici kurzoru."),
                       QKeySequence("Ctrl+F5"));
  DateAndTimeItem =
      NewAction(this, QStringLiteral("Datum &a čas"),
                QStringLiteral("Vložit datum a čas|Vloží aktuální datum a čas na pozici kurzoru."),
                QKeySequence("F5"));
  InsertItem->addAction(DateItem);
  InsertItem->addAction(TimeItem);
  InsertItem->addAction(DateAndTimeItem);
  InsertItem->addSeparator();
  // Alt+1 to Alt+5. The index is stored in the action's data and captured by value, and
  // InsertShortcut maps it to the setting ShortcutText1 to ShortcutText5.
  for (int i = 0; i < 5; ++i) {
    const QString n = QString::number(i + 1);
    ShortcutItems[i] =
        NewAction(this, "Zkratka &" + n,
                  "Zkratka " + n + "|Vloží uživatelem definovaný text na pozici kurzoru.",
                  QKeySequence("Alt+" + n));
    ShortcutItems[i]->setData(i);
    InsertItem->addAction(ShortcutItems[i]);
    connect(ShortcutItems[i], &QAction::triggered, this, [this, i] { InsertShortcut(i); });
  }
  connect(DateItem, &QAction::triggered, this, [this] { InsertDate(); });
  connect(TimeItem, &QAction::triggered, this, [this] { InsertTime(); });
  connect(DateAndTimeItem, &QAction::triggered, this, [this] { InsertDateNadTime(); });

  // Created without a parent, like InsertItem, and deleted in the destructor.
  PageTextPopup = new QMenu;
  PageTextPopup->setObjectName("PageTextPopup");
  OpenInBrowserItem = NewAction(
      this, QStringLiteral("&Otevřít v prohlížeči..."),
      QStringLiteral("Otevřít v prohlížeči|Otevře vybraný odkaz v internetovém prohlížeči."));
  PageTextPopup->addAction(OpenInBrowserItem);
  // Default action. PageTextPopupPopup hides it, with its separator, when no link is under the
  // caret.
  PageTextPopup->setDefaultAction(OpenInBrowserItem);
  OpenInBrowserSep = PageTextPopup->addSeparator();
  UndoItem2 = NewAction(this, QStringLiteral("&Zpět"),
                        QStringLiteral("Zpět|Obnoví stav před poslední akcí (pouze v textu)."));
  PageTextPopup->addAction(UndoItem2);
  PageTextPopup->addSeparator();
  CutItem2 = NewAction(this, QStringLiteral("&Vyjmout"), CutHint);
  CopyItem2 = NewAction(this, QStringLiteral("&Kopírovat"), CopyHint);
  PasteItem2 = NewAction(this, QStringLiteral("V&ložit"), PasteHint);
  DeleteItem3 = NewAction(this, QStringLiteral("&Smazat"), DeleteHint);
  SelectAllItem2 = NewAction(this, QStringLiteral("Vybr&at vše"), SelectAllHint);
  PageTextPopup->addActions({CutItem2, CopyItem2, PasteItem2, DeleteItem3});
  PageTextPopup->addSeparator();
  PageTextPopup->addAction(SelectAllItem2);

  connect(OpenInBrowserItem, &QAction::triggered, this, [this] { OpenInBrowser(); });
  connect(UndoItem2, &QAction::triggered, this, [this] { EditUndo(); });
  for (QAction* a : {CutItem, CutItem2})
    connect(a, &QAction::triggered, this, [this] { EditCut(); });
  for (QAction* a : {CopyItem, CopyItem2})
    connect(a, &QAction::triggered, this, [this] { EditCopy(); });
  for (QAction* a : {PasteItem, PasteItem2})
    connect(a, &QAction::triggered, this, [this] { EditPaste(); });
  for (QAction* a : {DeleteItem, DeleteItem3})
    connect(a, &QAction::triggered, this, [this] { EditDelete(); });
  for (QAction* a : {SelectAllItem, SelectAllItem2})
    connect(a, &QAction::triggered, this, [this] { EditSelectAll(); });
}

// Each time the menu opens, EditItemClick switches the cut and copy hints between editor wording
// and tree-item wording.
void TEditorPane::AddEditCommands(QMenu* editMenu) {
  editMenu->addSeparator();
  editMenu->addActions({CutItem, CopyItem, PasteItem, DeleteItem});
  editMenu->addSeparator();
  editMenu->addAction(SelectAllItem);
  connect(editMenu, &QMenu::aboutToShow, this, [this] { EditItemClick(); });
}

// Unlike the tree's font, the editor keeps a family this system lacks: Qt shows its fallback and
// the name is written back as it was read.
void TEditorPane::BindSettings(SettingsStore& store) {
  // font() returns a copy, so each step edits that copy and sets it back on the control.
  auto change = [this](const std::function<void(QFont&)>& step) {
    QFont f = FControl->font();
    step(f);
    FControl->setFont(f);
  };
  store.BindString(
      "PageText.Font.Name", [this] { return FControl->font().family().toStdString(); },
      [change](const std::string& name) {
        // An empty name is ignored, so the control keeps its current family.
        if (!name.empty()) change([&](QFont& f) { f.setFamily(QString::fromStdString(name)); });
      });
  store.BindInt(
      "PageText.Font.Size", [this] { return FontPoints(FControl); },
      [change](std::int32_t size) {
        // A stored size outside the allowed range is clamped before it is used.
        int points = std::clamp(static_cast<int>(size), MinFontPoints, MaxFontPoints);
        change([&](QFont& f) { f.setPointSize(points); });
      });
  // Written for other readers of the settings; the value read back is ignored.
  store.BindInt(
      "PageText.Font.Height", [this] { return FontHeightSetting(FontPoints(FControl)); },
      [](std::int32_t) {});
  store.BindString(
      "PageText.Font.Style", [this] { return FontStyleNames(FControl->font()); },
      [change](const std::string& style) {
        change([&](QFont& f) { SetFontStyleNames(f, style); });
      });
  store.BindBool(
      "PageText.WordWrap", [this] { return FControl->lineWrapMode() != QPlainTextEdit::NoWrap; },
      [this](bool wrap) { FControl->SetWordWrap(wrap); });
}

// ---------------------------------------------------------------------------------------------
// State

void TEditorPane::SetStatusPanelText(int panel, const QString& text) {
  // A panel index outside the range is ignored. The signal fires only when the text really
  // changes.
  if (panel < 0 || panel >= StatusPanelCount || FPanels[panel] == text) return;
  FPanels[panel] = text;
  emit StatusPanelChanged(panel, text);
}

bool TEditorPane::EditorFocused() const {
  // The FocusWidget hook, when set, replaces the application's focus widget.
  QWidget* focus = FocusWidget ? FocusWidget() : QApplication::focusWidget();
  return focus && focus == FControl;
}

bool TEditorPane::TreeFocused() const {
  QWidget* focus = FocusWidget ? FocusWidget() : QApplication::focusWidget();
  // The tree counts as focused when the focus is the tree itself or any widget inside it.
  return focus && TreeControl && (focus == TreeControl || TreeControl->isAncestorOf(focus));
}

const std::string& TEditorPane::ItemText() const {
  // A static empty string, so that the returned reference stays valid when no item is active.
  static const std::string none;
  if (const TZBDPage* page = FDocument.ActivePageObject()) return page->Text();
  if (const TZBDGroup* group = FDocument.ActiveGroupObject()) return group->Text();
  return none;
}

// Uses the ShowError hook when set; otherwise the document's prompt service shows an error box.
void TEditorPane::Report(const std::exception& error) {
  if (ShowError)
    ShowError(error);
  else
    FDocument.Services().Prompts->MessageBox(error.what(), "Zabo", TMsgIcon::Error,
                                             TMsgButtons::Ok);
}

template <class Step>
void TEditorPane::Guarded(Step step) {
  try {
    step();
  } catch (const std::exception& error) {
    Report(error);
  }
}

// ---------------------------------------------------------------------------------------------
// Keys

namespace {

// The editing keys of older systems, exactly these modifiers and nothing else held.
using TCommand = void (TEditorPane::*)();
// The modifiers must match exactly, so Ctrl+Shift+Insert, for example, matches none of these.
TCommand ClassicShortcut(int key, Qt::KeyboardModifiers modifiers) {
  static const struct {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    TCommand Command;
  } shortcuts[] = {
      {Qt::Key_Delete, Qt::ShiftModifier, &TEditorPane::EditCut},
      {Qt::Key_Insert, Qt::ShiftModifier, &TEditorPane::EditPaste},
      {Qt::Key_Insert, Qt::ControlModifier, &TEditorPane::EditCopy},
      {Qt::Key_Backspace, Qt::AltModifier, &TEditorPane::EditUndo},
  };
  for (const auto& shortcut : shortcuts)
    if (shortcut.Key == key && shortcut.Modifiers == modifiers) return shortcut.Command;
  return nullptr;
}

}  // namespace

// The branches are tried in order and the first match wins. Consumed keys never reach the control.
// The caret position is refreshed after every key, whether or not it was consumed.
bool TEditorPane::PageTextKeyDown(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers m = Modifiers(event);
  bool consumed = false;
  if (IsEnter(key) && (m & Qt::ControlModifier)) {
    // The LF that Ctrl+Enter produces would be dropped anyway; we keep it from the control.
    Guarded([&] { Underline(m & Qt::ShiftModifier); });
    consumed = true;
  } else if (key == Qt::Key_Minus && (event->modifiers() & Qt::KeypadModifier) &&
             (m & Qt::ControlModifier)) {
    // Only the keypad minus counts: Ctrl inserts "--", and Ctrl+Alt inserts "---".
    Guarded([&] { InsertAtCaret((m & Qt::AltModifier) ? "---" : "--"); });
    consumed = true;
  } else if (key == Qt::Key_Delete && m == Qt::NoModifier &&
             QApplication::mouseButtons() != Qt::NoButton) {
    consumed = true;  // not mirrored while a button is down, so the control must not delete
  } else if (key == Qt::Key_Delete && m == Qt::NoModifier) {
    const std::int32_t c = FEditor.SelStart();
    const std::int32_t l = FEditor.SelLength();
    if (GroupActive() && c < FEditor.TextLength()) {
      try {
        // The guard ends with the try block, so the listener is back before the control deletes
        // its own character.
        TDetached detached(FDocument);
        // A line break goes as a whole, as the control removes it as one character.
        if (l > 0)
          FDocument.DeleteText(c, l, dkSelection);
        else
          FDocument.DeleteText(c, FEditor.CharLengthAt(c), dkForward);
      } catch (const std::exception& error) {
        // The model refused: the control must not delete either.
        consumed = true;
        Report(error);
      }
    }
  } else if (auto command = ClassicShortcut(key, m)) {
    (this->*command)();
    consumed = true;
  } else if (key == Qt::Key_Insert && m == Qt::NoModifier) {
    FOverwriteMode = !FOverwriteMode;
    FControl->setOverwriteMode(FOverwriteMode);  // the block caret only; typing is ours
    consumed = true;
  }
  ShowCaretPosition();
  return consumed;
}

// byte is in and out: setting it to 0 tells the control to apply nothing. Every model change runs
// under TDetached, so the control's own edit is the only one on screen.
void TEditorPane::PageTextKeyPress(char& byte) {
  if (!GroupActive()) {
    byte = 0;
    return;
  }
  try {
    TDetached detached(FDocument);
    const std::int32_t c = FEditor.SelStart();
    const std::int32_t l = FEditor.SelLength();
    // Set on each key press; only PageTextKeyUp reads and clears it.
    FEnterTyped = byte == '\r';
    // Backspace at offset 0 with no selection changes nothing in the model. The byte stays '\b',
    // and the control has nothing before the caret to remove.
    if (byte == '\b') {
      if (l > 0)
        FDocument.DeleteText(c, l, dkSelection);
      else if (c > 0)
        FDocument.DeleteText(c, FEditor.CharLengthBefore(c), dkBackward);
    } else if (byte == '\n') {
      byte = 0;
    } else if (byte == '\r' && FOverwriteMode) {
      byte = 0;
      const std::string& text = ItemText();
      std::size_t lf = text.find('\n', static_cast<std::size_t>(std::max(c - 1, 0)));
      if (lf != std::string::npos) {
        const auto after = static_cast<std::int32_t>(lf + 1);
        FEditor.SetSelStart(after);
        // Both the control and the model's item get the new caret, because the detached listener
        // will not pass it on.
        if (TZBDPage* page = FDocument.ActivePageObject())
          page->SetSelStart(after);
        else
          FDocument.ActiveGroupObject()->SetSelStart(after);
      }
    } else if (byte == '\r') {
      // Enter types a CR LF pair; the control inserts its own single block break for it.
      FDocument.TypeText(c, l, "\r\n");
    } else {
      if (FOverwriteMode && l == 0) {
        // The character after the caret is typed over; a line break is kept, so typing at the
        // end of a line extends it instead of splitting CR from LF.
        const std::string& text = ItemText();
        // At the end of the text, or in front of a CR LF, nothing is selected and the byte is
        // inserted. Example: "ab|\r\ncd" plus 'x' gives "abx\r\ncd".
        if (c < static_cast<std::int32_t>(text.size()) && text.compare(c, 2, "\r\n") != 0)
          FEditor.SetSelection(c, FEditor.CharLengthAt(c));
      }
      // SelStart and SelLength are read again here, because the overwrite step may just have
      // changed them.
      FDocument.TypeText(FEditor.SelStart(), FEditor.SelLength(), std::string(1, byte));
    }
  } catch (const std::exception& error) {
    // Nothing changed in the model, so nothing may change on screen.
    byte = 0;
    Report(error);
  }
}

void TEditorPane::PageTextKeyUp(QKeyEvent* event) {
  // Only an Enter that reached the text continues a list; Alt+Enter types nothing.
  const bool enterTyped = std::exchange(FEnterTyped, false);
  if (IsEnter(event->key()) && enterTyped &&
      FDocument.Services().Settings->GetBool("ListAutoComplete"))
    Guarded([&] { ListAutoComplete(); });
  PushEditorSelection();
  if (event->key() == Qt::Key_ScrollLock && PlayNameAnimation) PlayNameAnimation();
}

// Inserted text replaces the current selection.
void TEditorPane::InsertAtCaret(const std::string& text) {
  if (!GroupActive()) return;
  FDocument.InsertText(FEditor.SelStart(), FEditor.SelLength(), text);
}

// Text ending at the caret's line start is underlined on the line before; otherwise the line up to
// the caret is underlined below it. For "Title\r\n|" (c = 7), end falls back from 6 to 5 past the
// CR, and "-----\r\n" is inserted. At c = 0 the length is 0 and only "\r\n" is inserted. With a
// double line, one more CR LF follows.
void TEditorPane::Underline(bool doubleLine) {
  if (!GroupActive()) return;
  const std::string& t = ItemText();
  const auto n = static_cast<std::int32_t>(t.size());
  const std::int32_t c = FEditor.SelStart();
  const char u = doubleLine ? '=' : '-';
  std::string insert;
  if (c == 0 || t[c - 1] == '\n') {
    std::int32_t length = 0;
    if (c > 0) {
      std::int32_t end = c - 1;
      if (end > 0 && t[end - 1] == '\r') --end;
      std::int32_t start = end;
      while (start > 0 && t[start - 1] != '\n') --start;
      length = end - start;
    }
    insert = std::string(length, u) + (doubleLine ? "\r\n\r\n" : "\r\n");
    FDocument.InsertText(c, FEditor.SelLength(), insert);
    return;
  }
  // Example: "Title|\r\nNext" (c = 5) inserts "\r\n-----", giving "Title\r\n-----\r\nNext". The
  // jump below then moves the caret past the CR LF to "Next". At the end of the text, e adds the
  // closing CR LF instead.
  std::int32_t start = c;
  while (start > 0 && t[start - 1] != '\n') --start;
  const std::string e = c == n ? "\r\n" : "";
  insert = "\r\n" + std::string(c - start, u) + e + (doubleLine ? "\r\n" : "");
  FDocument.InsertText(c, FEditor.SelLength(), insert);
  // Jump over the line break that followed, to the start of the next line. In the middle of a
  // line no break follows and the caret stays after the underline.
  const std::string& after = ItemText();
  auto jump = [&](auto* item) {
    if (after.compare(item->SelStart(), 2, "\r\n") == 0) item->SetSelStart(item->SelStart() + 2);
  };
  if (TZBDPage* page = FDocument.ActivePageObject())
    jump(page);
  else if (TZBDGroup* group = FDocument.ActiveGroupObject())
    jump(group);
}

// Runs after Enter typed CR LF, so c is the start of the new line and c - 2 the CR that ended the
// previous line. k then walks back to that line's start. Example: "1. a\r\n|" (c = 6) gives k = 0
// and inserts "2. ".
void TEditorPane::ListAutoComplete() {
  if (!GroupActive()) return;
  const std::string& t = ItemText();
  const std::int32_t c = FEditor.SelStart();
  const std::int32_t l = FEditor.SelLength();
  std::int32_t k = std::max(c - 2, 0);
  while (k > 0 && t[k - 1] != '\n') --k;
  const std::string next = ListContinuation(t, static_cast<std::size_t>(k));
  if (next.empty()) return;
  const bool bullet = next == "* " || next == "- ";
  // When the same bullet is already at the caret, for example after Enter in front of "- x", no
  // second bullet is inserted.
  if (bullet && t.compare(c, 2, next) == 0) {
    FEditor.SetSelStart(c + 2);  // the bullet is there already: step over it
    return;
  }
  FDocument.AutoComplete(c, l, next);
}

// ---------------------------------------------------------------------------------------------
// Links and the mouse

bool TEditorPane::SelectLinkAtCaret() {
  const std::string& t = ItemText();
  const auto n = static_cast<std::int32_t>(t.size());
  const std::int32_t c = FEditor.SelStart();
  auto at = [&](std::int32_t i) { return i >= 0 && i < n && IsLinkCharacter(t[i]); };
  std::int32_t s = c;
  while (s < n - 1 && !at(s)) ++s;
  while (s > 0 && at(s - 1)) --s;
  std::int32_t e = c;
  while (e < n - 1 && at(e + 1)) ++e;
  const std::int32_t end = std::min(e + 1, n);  // the run ends with the text at the latest
  if (end <= s || !IsLink(t.substr(s, end - s))) return false;
  FEditor.SetSelection(s, end - s);
  return true;
}

// The control has already selected the word; when the run there is a link, it replaces that
// selection and is opened.
void TEditorPane::PageTextDblClick() {
  if (SelectLinkAtCaret()) OpenInBrowser();
}

// The selection must lie inside the text. ToQString turns the model bytes into a QString, and
// toStdString gives UTF-8 for the shell. When OpenUrl fails, the failure is reported through
// Guarded.
void TEditorPane::OpenInBrowser() {
  const std::int32_t c = FEditor.SelStart();
  const std::int32_t l = FEditor.SelLength();
  const std::string& t = ItemText();
  if (l <= 0 || c + l > static_cast<std::int32_t>(t.size())) return;
  const std::string link = ToQString(std::string_view(t).substr(c, l)).toStdString();
  Guarded([&] {
    if (!FShell.OpenUrl(link)) throw Exception(CannotOpenMessage(link));
  });
}

// A mouse point moves the caret there so that a link under it can be selected. If there is none,
// the old selection comes back unchanged. OnPopupPrepare receives the clicked offset, or the caret
// for a keyboard menu.
void TEditorPane::PageTextPopupPopup(const QPoint* viewportPoint) {
  const std::int32_t c = FEditor.SelStart();
  const std::int32_t l = FEditor.SelLength();
  const std::int32_t at = viewportPoint ? FEditor.OffsetAtPoint(*viewportPoint) : c;
  if (viewportPoint) FEditor.SetSelStart(at);
  const bool link = SelectLinkAtCaret();
  if (!link) FEditor.SetSelection(c, l);
  OpenInBrowserItem->setVisible(link);
  OpenInBrowserSep->setVisible(link);
  if (OnPopupPrepare) OnPopupPrepare(at);
}

// Replaces only when `old` still stands at `start`; otherwise nothing happens. A start past the
// text's end is refused before compare could throw.
void TEditorPane::ReplaceRange(std::int32_t start, const std::string& old,
                               const std::string& text) {
  if (!GroupActive() || start < 0) return;
  const std::string& t = ItemText();
  if (static_cast<std::size_t>(start) > t.size() || t.compare(start, old.size(), old) != 0) return;
  Guarded([&] { FDocument.ReplaceText(start, static_cast<std::int32_t>(old.size()), text); });
}

// Without Ctrl the wheel is left to the control. With Ctrl it is always consumed, even with a zero
// vertical delta such as a horizontal scroll, so that Ctrl never scrolls the text.
bool TEditorPane::PageTextMouseWheel(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return false;
  const int delta = event->angleDelta().y();
  if (delta == 0) return true;
  const int size = ZoomedFontSize(FontPoints(FControl), delta);
  ShowStatusMessage(QStringLiteral("Velikost písma: %1 bodů").arg(size));
  QFont font = FControl->font();
  font.setPointSize(size);
  FControl->setFont(font);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

// Cut and copy: the editor's selection, or the active group or page when the tree has the focus.
void TEditorPane::CutOrCopy(bool cut) {
  // With the editor focused and nothing selected, nothing happens. From the tree, an active page
  // index of -1 means the group itself is the item to cut or copy.
  Guarded([&] {
    if (EditorFocused()) {
      const std::int32_t c = FEditor.SelStart();
      const std::int32_t l = FEditor.SelLength();
      if (l <= 0) return;
      if (cut)
        FDocument.CutText(c, l);
      else
        FDocument.CopyText(c, l);
    } else if (TreeFocused() && GroupActive()) {
      const bool group = FDocument.ActivePage() == -1;
      if (cut)
        group ? FDocument.CutGroup() : FDocument.CutPage();
      else
        group ? FDocument.CopyGroup() : FDocument.CopyPage();
    }
  });
}

void TEditorPane::EditCut() {
  CutOrCopy(true);
}

void TEditorPane::EditCopy() {
  CutOrCopy(false);
}

void TEditorPane::EditPaste() {
  // In the editor the clipboard text replaces the selection. In the tree a page on the clipboard
  // is preferred over a group.
  Guarded([&] {
    IClipboard& clipboard = *FDocument.Services().Clipboard;
    if (EditorFocused()) {
      if (GroupActive() && clipboard.HasText())
        FDocument.PasteText(FEditor.SelStart(), FEditor.SelLength());
    } else if (TreeFocused()) {
      if (clipboard.HasFormat(PageClipboardFormat))
        FDocument.PastePage();
      else if (clipboard.HasFormat(GroupClipboardFormat))
        FDocument.PasteGroup();
    }
  });
}

void TEditorPane::EditDelete() {
  Guarded([&] {
    // An empty selection would record a deletion of nothing.
    if (!GroupActive() || FEditor.SelLength() <= 0) return;
    FDocument.DeleteText(FEditor.SelStart(), FEditor.SelLength(), dkSelection);
    // The selection collapses at its start once the text is gone.
    FEditor.SetSelLength(0);
  });
}

void TEditorPane::EditSelectAll() {
  // The control's selection only; the model hears of it through PushEditorSelection.
  FControl->selectAll();
}

void TEditorPane::EditUndo() {
  Guarded([&] {
    if (FDocument.CanUndo()) FDocument.Undo();
  });
}

void TEditorPane::EditRedo() {
  Guarded([&] {
    if (!FDocument.CanRedo()) return;
    FDocument.Redo();
    // Unlike Undo, a redo also marks the document modified.
    FDocument.SetModified(true);
  });
}

void TEditorPane::EditItemClick() {
  // Only the main-menu cut and copy hints change; the popup copies keep the editor wording.
  const bool tree = TreeFocused();
  SetHint(CutItem,
          tree ? QStringLiteral("Vyjmout|Přesune vybranou položku do schránky.") : CutHint);
  SetHint(CopyItem,
          tree ? QStringLiteral("Kopírovat|Zkopíruje vybranou položku do schránky.") : CopyHint);
}

namespace {

// The locale's long time format carries a time zone that the system's does not.
QString LongTimeFormat(const QLocale& locale) {
  // Removes each run of 't', the time-zone field, together with the white space before it. For
  // example "HH:mm:ss t" becomes "HH:mm:ss".
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
  return format.trimmed();
}

}  // namespace

void TEditorPane::InsertDate() {
  // The Now hook, when set, replaces the clock.
  const QDateTime now = Now ? Now() : QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  Guarded([&] { InsertAtCaret(ToModelText(locale.toString(now.date(), QLocale::ShortFormat))); });
}

void TEditorPane::InsertTime() {
  const QDateTime now = Now ? Now() : QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  Guarded([&] { InsertAtCaret(ToModelText(locale.toString(now.time(), LongTimeFormat(locale)))); });
}

void TEditorPane::InsertDateNadTime() {
  const QDateTime now = Now ? Now() : QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  const QString text = locale.toString(now.date(), QLocale::ShortFormat) + ' ' +
                       locale.toString(now.time(), LongTimeFormat(locale));
  Guarded([&] { InsertAtCaret(ToModelText(text)); });
}

void TEditorPane::InsertShortcut(int index) {
  // Indexes 0 to 4 map to the settings ShortcutText1 to ShortcutText5; anything else is ignored.
  if (index < 0 || index > 4) return;
  Guarded([&] {
    const std::string setting =
        FDocument.Services().Settings->GetString("ShortcutText" + std::to_string(index + 1));
    InsertAtCaret(ToModelText(QString::fromStdString(setting)));
  });
}

// ---------------------------------------------------------------------------------------------
// Status and idle

void TEditorPane::ShowStatusMessage(const QString& text) {
  // The panel text is saved only when it is not itself a message, so that a chain of messages
  // restores the text from before the first one.
  if (FPanels[3] != FStatusMessage) FSavedStatusText = FPanels[3];
  FStatusMessage = text;
  SetStatusPanelText(3, text);
  FStatusMessageTick = static_cast<std::int32_t>(FDocument.Services().Ticks->TickCount());
}

// CaretLine and CaretColumn count from 0; the panel shows them from 1, as in "1:1".
void TEditorPane::ShowCaretPosition() {
  SetStatusPanelText(
      0, QStringLiteral("%1:%2").arg(FEditor.CaretLine() + 1).arg(FEditor.CaretColumn() + 1));
}

void TEditorPane::PushEditorSelection() {
  if (GroupActive()) {
    // Detached, so that the model takes the selection without writing it back to the control.
    TDetached detached(FDocument);
    FDocument.SetActiveSelection(FEditor.SelStart(), FEditor.SelLength());
  }
  ShowCaretPosition();
}

void TEditorPane::NoteManualSave() {
  // A manual save clears the failed state, so the next automatic save does not wait out the retry
  // period.
  FAutoSaveFailed = false;
}

// Recomputes the enabled state of each action from focus, selection, clipboard and document. Null
// actions are skipped.
void TEditorPane::IdleUpdate() {
  const bool editor = EditorFocused();
  const bool tree = TreeFocused();
  const bool group = GroupActive();
  const std::int32_t l = editor ? FEditor.SelLength() : 0;
  IClipboard& clipboard = *FDocument.Services().Clipboard;

  // 1. Paste
  const bool pasteText = editor && clipboard.HasText();
  // A page or group on the clipboard counts only when the tree has the focus and editor text could
  // not be pasted.
  const bool pasteItem =
      !pasteText && tree &&
      (clipboard.HasFormat(PageClipboardFormat) || clipboard.HasFormat(GroupClipboardFormat));
  SetEnabled(PasteItem, pasteText || pasteItem);
  SetEnabled(PasteBtn, pasteText || pasteItem);
  SetEnabled(PasteItem2, pasteText);
  SetEnabled(PasteItem3, pasteItem);
  // 2. Cut, copy, delete
  const bool editorSelection = editor && l > 0;
  // Tree items count only when the editor does not have the focus.
  const bool treeItem = !editor && tree && group;
  for (QAction* a : {CutItem, CopyItem, CutBtn.data(), CopyBtn.data()})
    SetEnabled(a, editorSelection || treeItem);
  for (QAction* a : {DeleteItem, CutItem2, CopyItem2, DeleteItem3}) SetEnabled(a, editorSelection);
  // 3, 4. Select all, insertions
  SetEnabled(SelectAllItem, editor);
  for (QAction* a : {DateItem, TimeItem, DateAndTimeItem}) SetEnabled(a, editor && group);
  for (QAction* a : ShortcutItems) SetEnabled(a, editor && group);
  // 5. Save
  SetEnabled(SaveItem, FDocument.Modified() || !FDocument.HasFile());
  SetEnabled(SaveBtn, FDocument.Modified() || !FDocument.HasFile());
  // 6, 7. Undo and redo captions
  const bool canUndo = FDocument.CanUndo();
  const QString undoName = QString::fromStdString(FDocument.UndoName());
  for (QAction* a : {UndoItem.data(), UndoItem2}) {
    if (!a) continue;
    a->setEnabled(canUndo);
    a->setText(canUndo ? "&Zpět: " + undoName : QStringLiteral("&Zpět"));
  }
  if (UndoBtn) {
    UndoBtn->setEnabled(canUndo);
    SetHint(UndoBtn.data(),
            (canUndo ? "Zpět: " + undoName : QStringLiteral("Zpět")) + '|' + UndoBtn->statusTip());
  }
  const bool canRedo = FDocument.CanRedo();
  const QString redoName = QString::fromStdString(FDocument.RedoName());
  if (RedoItem) {
    RedoItem->setEnabled(canRedo);
    RedoItem->setText(canRedo ? "Zn&ovu: " + redoName : QStringLiteral("Zn&ovu"));
  }
  if (RedoBtn) {
    RedoBtn->setEnabled(canRedo);
    SetHint(RedoBtn.data(), (canRedo ? "Znovu: " + redoName : QStringLiteral("Znovu")) + '|' +
                                RedoBtn->statusTip());
  }
  // 8. Printing
  if (HasPrinter) {
    const bool printer = HasPrinter();
    for (QAction* a : {PrintItem.data(), PrintSetupItem.data(), PrintBtn.data()})
      SetEnabled(a, printer);
  }
  // 9. The transient message expires
  const std::uint32_t now = FDocument.Services().Ticks->TickCount();
  // The unsigned difference survives the wrap of the tick counter. With a stored tick of
  // 4294967000 and now = 4000, the difference is 4296, still under 5000. A message already
  // replaced by another text in panel 3 is not restored.
  if (static_cast<std::int32_t>(now - static_cast<std::uint32_t>(FStatusMessageTick)) >
          MessageLifetimeMs &&
      FPanels[3] == FStatusMessage) {
    SetStatusPanelText(3, FSavedStatusText);
    FStatusMessageTick = MessageExpired;
  }
  // 10. Automatic save; from the event loop's wait it is posted, so the file is not written
  // (nor an error shown) from inside the wait.
  if (AutoSaveDue()) {
    if (!FFromEventLoop) {
      AutoSave();
    } else if (!FAutoSavePosted) {
      FAutoSavePosted = true;
      QTimer::singleShot(0, this, [this] {
        FAutoSavePosted = false;
        if (AutoSaveDue()) AutoSave();
      });
    }
  }
  // 11, 12. Modified mark and typing mode
  SetStatusPanelText(1, FDocument.Modified() ? QStringLiteral("*") : QString());
  SetStatusPanelText(2, FOverwriteMode ? QStringLiteral("Přepis") : QStringLiteral("Vkládání"));
}

// The period is AutoSaveTimeout minutes in milliseconds, at least one: a setting of 0 gives 60000.
// A save is due once that long has passed since the document's last file tick. After a failure it
// is also due only once that long has passed since the failed attempt, unless the file tick has
// moved, which clears the failure.
bool TEditorPane::AutoSaveDue() {
  const TServices& services = FDocument.Services();
  if (!services.Settings->GetBool("AutoSave") || !FDocument.HasFile() || !FDocument.Modified())
    return false;
  // Not while a whole-document operation or a modal window (an error box of ours) is running.
  if (FDocument.Operation() != opNone || QApplication::activeModalWidget()) return false;
  // A timeout below one minute would save after every key.
  const std::int64_t period =
      std::int64_t{std::max(services.Settings->GetInt("AutoSaveTimeout"), 1)} * 60000;
  const std::uint32_t now = services.Ticks->TickCount();
  if (FAutoSaveFailed && FDocument.LastFileTick() != FAutoSaveFailedFileTick)
    FAutoSaveFailed = false;  // saved since
  if (static_cast<std::int32_t>(now - FDocument.LastFileTick()) < period) return false;
  return !FAutoSaveFailed || static_cast<std::int32_t>(now - FAutoSaveRetryTick) >= period;
}

void TEditorPane::AutoSave() {
  // The automatic save never writes over a file someone else changed; it says so once.
  if (FDocument.FileChangedOnDisk()) {
    if (!FAutoSaveSkipNoted)
      ShowStatusMessage(QString::fromUtf8("Soubor %1 byl mezitím změněn jiným programem, "
                                          "automaticky se neuloží.")
                            .arg(QString::fromStdString(FDocument.FileName())));
    FAutoSaveSkipNoted = true;
    return;
  }
  FAutoSaveSkipNoted = false;
  try {
    FDocument.SaveDocument();
    // After a successful write the document is clean and counts as having a file.
    FDocument.SetModified(false);
    FDocument.SetHasFile(true);
    FAutoSaveFailed = false;
    ShowStatusMessage(QStringLiteral("Soubor byl automaticky uložen."));
  } catch (const std::exception& error) {
    // Only the first failure in a row is reported; later ones wait out the retry period silently.
    const bool first = !FAutoSaveFailed;
    FAutoSaveFailed = true;
    FAutoSaveFailedFileTick = FDocument.LastFileTick();
    FAutoSaveRetryTick = FDocument.Services().Ticks->TickCount();
    if (first) Report(error);
  }
}
