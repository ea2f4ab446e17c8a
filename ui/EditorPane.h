// The editing behaviour of the page editor: keys mirrored into the model, the Edit and Insert
// commands, the editor's context menu, links, font zoom, the status panels and the idle routine
// with the automatic save.
//
// The window keeps the control, the tree and the model listeners; the pane hooks the control
// (TPageTextEdit's callbacks) and offers its menus, actions and status texts for the window to
// show. Keys the control applies itself are executed silently in the model with the active item's
// listener detached; everything else goes through the model with the listener attached, so the
// window's reactions rewrite the control.
#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "core/AppDocument.h"

class QAction;
class QDateTime;
class QKeyEvent;
class QMenu;
class QPainter;
class QPoint;
class QRect;
class QWheelEvent;
class QWidget;
class IShell;
class SettingsStore;
class TEditorAdapter;
class TPageTextEdit;

// True when the text begins, letter case kept, with one of the link prefixes.
bool IsLink(const std::string& text);

// The continuation of a list line that starts at `start` of `text`: "* " and "- " repeat,
// "A) " .. "Y) " and "a. " .. "y. " go to the next letter, a number goes one up ("9. " -> "10. ").
// Empty when the line starts no list. A number beyond 32 bits raises EConvertError.
std::string ListContinuation(const std::string& text, std::size_t start);

// The editor font size after a Ctrl+wheel turn of `delta` (negative: towards the user, larger),
// rounded half to even and kept within 4 .. 86 points.
int ZoomedFontSize(int points, int delta);

// Draws the modified mark of status panel 1: a 6 x 6 dot on the button face when text is "*".
void StatusBarDrawPanel(QPainter& painter, const QRect& rect, const QString& text);

// Status panel 1: shows its text ("*" or nothing) as StatusBarDrawPanel draws it.
class TModifiedPanel : public QFrame {
 public:
  explicit TModifiedPanel(QWidget* parent = nullptr);
  const QString& text() const { return FText; }
  void setText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString FText;
};

class TEditorPane : public QObject {
  Q_OBJECT

 public:
  static constexpr int StatusPanelCount = 4;
  static constexpr std::int32_t MessageExpired = 2147483647;

  TEditorPane(TAppDocument& document, TPageTextEdit* control, TEditorAdapter& editor,
              IShell& shell);
  ~TEditorPane() override;

  // ---- What the window supplies (all optional) ----
  QPointer<QWidget> TreeControl;  // focus there makes the edit commands act on groups and pages
  std::function<void(const std::exception&)> ShowError;  // default: the document's prompts
  std::function<void()> PlayNameAnimation;
  std::function<bool()> HasPrinter;       // unset: the printing entries are left alone
  std::function<QWidget*()> FocusWidget;  // default: the application's focus widget
  std::function<QDateTime()> Now;         // default: the current local time
  // Told as the context menu is prepared, with the model offset it is for (the click, or the
  // caret when the menu comes from the keyboard): the spell checker adds its entries.
  std::function<void(std::int32_t offset)> OnPopupPrepare;
  // The window's entries that the idle routine keeps up to date; any may stay null.
  QPointer<QAction> UndoItem, RedoItem, UndoBtn, RedoBtn, CutBtn, CopyBtn, PasteBtn, PasteItem3,
      SaveItem, SaveBtn, PrintItem, PrintSetupItem, PrintBtn;

  // ---- The pane's own menus and entries ----
  QAction *CutItem, *CopyItem, *PasteItem, *DeleteItem, *SelectAllItem;
  QMenu* InsertItem;
  QAction *DateItem, *TimeItem, *DateAndTimeItem;
  QAction* ShortcutItems[5];
  QMenu* PageTextPopup;
  QAction *OpenInBrowserItem, *OpenInBrowserSep, *UndoItem2, *CutItem2, *CopyItem2, *PasteItem2,
      *DeleteItem3, *SelectAllItem2;
  // Appends a separator and Cut .. Select all to the window's Edit menu (after Undo and Redo)
  // and runs EditItemClick whenever that menu opens.
  void AddEditCommands(QMenu* editMenu);
  // Keeps the editor font and line wrapping in the settings store.
  void BindSettings(SettingsStore& store);

  // ---- State ----
  bool OverwriteMode() const { return FOverwriteMode; }
  const QString& StatusPanelText(int panel) const { return FPanels[panel]; }
  // The window's long hints go to panel 3 through here, so a transient message knows them.
  void SetStatusPanelText(int panel, const QString& text);
  const QString& StatusMessage() const { return FStatusMessage; }
  std::int32_t StatusMessageTick() const { return FStatusMessageTick; }

  // ---- Handlers ----
  bool PageTextKeyDown(QKeyEvent* event);  // true: the key is consumed
  void PageTextKeyPress(char& byte);
  void PageTextKeyUp(QKeyEvent* event);
  void PageTextDblClick();
  // Prepares the context menu for a click at a viewport point (or at the caret when null).
  void PageTextPopupPopup(const QPoint* viewportPoint);
  bool PageTextMouseWheel(QWheelEvent* event);  // true: consumed

  // ---- Commands ----
  void EditCut();
  void EditCopy();
  void EditPaste();
  void EditDelete();
  void EditSelectAll();
  void EditUndo();
  void EditRedo();
  void EditItemClick();
  void InsertDate();
  void InsertTime();
  void InsertDateNadTime();
  void InsertShortcut(int index);  // 0 .. 4
  void OpenInBrowser();
  // Replaces `old` at `start` of the active item's text as one step of the undo list, as the
  // find bar's Replace does (a spelling suggestion); nothing when the text there is not `old`.
  void ReplaceRange(std::int32_t start, const std::string& old, const std::string& text);

  // ---- Routines ----
  bool SelectLinkAtCaret();
  void ShowStatusMessage(const QString& text);
  void ShowCaretPosition();
  void PushEditorSelection();
  void IdleUpdate();
  // A save the user asked for: a later failing automatic save is reported again.
  void NoteManualSave();

 signals:
  void StatusPanelChanged(int panel, const QString& text);

 private:
  class TDetached;
  bool EditorFocused() const;
  bool TreeFocused() const;
  bool GroupActive() const { return FDocument.ActiveGroup() >= 0; }
  const std::string& ItemText() const;
  void InsertAtCaret(const std::string& text);
  void CutOrCopy(bool cut);
  void Underline(bool doubleLine);
  void ListAutoComplete();
  bool AutoSaveDue();
  void AutoSave();
  void CreateActions();
  void Report(const std::exception& error);
  template <class Step>
  void Guarded(Step step);

  TAppDocument& FDocument;
  TPageTextEdit* FControl;
  TEditorAdapter& FEditor;
  IShell& FShell;
  bool FOverwriteMode = false;
  bool FEnterTyped = false;  // since the last key release
  QString FPanels[StatusPanelCount];
  QString FStatusMessage;
  QString FSavedStatusText;
  std::int32_t FStatusMessageTick = MessageExpired;
  // A failed automatic save is reported once; retries wait a period and stay quiet.
  bool FAutoSaveFailed = false;
  bool FAutoSaveSkipNoted = false;  // the file changed behind our back, and the user was told
  std::uint32_t FAutoSaveFailedFileTick = 0;
  std::uint32_t FAutoSaveRetryTick = 0;
  bool FFromEventLoop = false;
  bool FAutoSavePosted = false;
  QMetaObject::Connection FIdleConnection;
};
