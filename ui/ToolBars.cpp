/*
 * Builds the window's toolbars on a shared base. TClosableToolBar sets each bar up and, once a
 * subclass has added all its items, appends a close button that is visible only while the bar
 * floats; an accepted close is reported through Closed. TSplitButton takes presses on its arrow
 * part, and Alt+Down or F4, and runs DropDown instead of opening a menu. TStandardBar and TTreeBar
 * take the window's actions, give them drawn icons from ToolbarIcon, and lay them out with
 * separators, adding the close button last.
 */
#include "ToolBars.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionToolButton>

#include "ToolbarIcons.h"
#include "widgets/Hints.h"

TClosableToolBar::TClosableToolBar(const QString& caption, const char* name, QWidget* parent)
    : QToolBar(caption, parent) {
  // The object name is the key the saved toolbar state is stored under (KeyOf in ToolbarState), so
  // it must stay unique and stable.
  setObjectName(name);
  setIconSize(QSize(16, 16));
  setFloatable(true);
  setMovable(true);
}

void TClosableToolBar::AddCloseButton() {
  CloseBtn = new QToolButton(this);
  CloseBtn->setObjectName("CloseBtn");
  CloseBtn->setText(QString::fromUtf8("×"));
  CloseBtn->setToolTip(QString::fromUtf8("Zavřít"));
  CloseBtn->setAccessibleName(CloseBtn->toolTip());
  CloseBtn->setAutoRaise(true);
  connect(CloseBtn, &QToolButton::clicked, this, [this] { close(); });
  // A widget placed with addWidget is shown and hidden through the QAction returned here, not
  // through the widget itself.
  FCloseBtnAction = addWidget(CloseBtn);
  // The bar starts out docked, so the button starts hidden; the topLevelChanged handler then shows
  // it exactly while the bar floats.
  FCloseBtnAction->setVisible(false);
  connect(this, &QToolBar::topLevelChanged, this,
          [this](bool floating) { FCloseBtnAction->setVisible(floating); });
}

void TClosableToolBar::closeEvent(QCloseEvent* event) {
  QToolBar::closeEvent(event);
  // Closed runs only when the close was accepted, so a refused close changes nothing; with no
  // Closed set, only the hiding happens.
  if (event->isAccepted() && Closed) Closed();
}

// ---------------------------------------------------------------------------------------------

TSplitButton::TSplitButton(QWidget* parent) : QToolButton(parent) {
  // MenuButtonPopup splits the button into a main part and the arrow part that ArrowRect measures.
  setPopupMode(QToolButton::MenuButtonPopup);
  // The style draws the arrow part only for a button with a menu; the menu itself never opens.
  setMenu(new QMenu(this));
}

QRect TSplitButton::ArrowRect() const {
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // The arrow part comes from the current style, so the hit test follows whatever style draws the
  // button.
  return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, this);
}

void TSplitButton::mousePressEvent(QMouseEvent* event) {
  // Only a left press inside the arrow part is taken. Accepting it and skipping the base class
  // keeps the empty menu from opening; presses elsewhere reach QToolButton and trigger the default
  // action.
  if (event->button() == Qt::LeftButton && ArrowRect().contains(event->position().toPoint())) {
    event->accept();
    if (DropDown) DropDown();
    return;
  }
  QToolButton::mousePressEvent(event);
}

void TSplitButton::keyPressEvent(QKeyEvent* event) {
  const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
  // The modifiers must match exactly, so Ctrl+Alt+Down or Shift+F4 go to the base class.
  if (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
    event->accept();
    if (DropDown) DropDown();
    return;
  }
  QToolButton::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

TStandardBar::TStandardBar(QAction* newItem, QAction* openItem, QAction* saveItem, QWidget* parent)
    : TClosableToolBar(QString::fromUtf8("Standardní"), "StandardBar", parent) {
  NewBtn = newItem;
  OpenBtn = openItem;
  SaveBtn = saveItem;
  // These are the window's own actions, so the icon also shows wherever else those actions are
  // used.
  NewBtn->setIcon(ToolbarIcon(TToolIcon::New));
  OpenBtn->setIcon(ToolbarIcon(TToolIcon::Open));
  SaveBtn->setIcon(ToolbarIcon(TToolIcon::Save));
  addAction(NewBtn);
  addAction(OpenBtn);
  addAction(SaveBtn);
  addSeparator();
  // The hint string is passed whole both to ShortHint, which gives the caption, and to SetHint.
  PrintBtn = Add("Tisk|Vytiskne aktivní dokument.", ToolbarIcon(TToolIcon::Print));
  addSeparator();
  CutBtn = Add("Vyjmout|Přesune výběr do schránky.", ToolbarIcon(TToolIcon::Cut));
  CopyBtn = Add("Kopírovat|Zkopíruje výběr do schránky.", ToolbarIcon(TToolIcon::Copy));
  PasteBtn = Add("Vložit|Vloží obsah schránky.", ToolbarIcon(TToolIcon::Paste));
  addSeparator();
  UndoBtn = new QAction(ToolbarIcon(TToolIcon::Undo), QString::fromUtf8("Zpět"), this);
  SetHint(UndoBtn, QString::fromUtf8("Zpět|Obnoví stav před poslední akcí."));
  // Undo and redo get split buttons instead of plain action buttons, so the arrow part can run
  // DropDown while the main part triggers the action.
  UndoButton = AddSplit(UndoBtn);
  RedoBtn = new QAction(ToolbarIcon(TToolIcon::Redo), QString::fromUtf8("Znovu"), this);
  SetHint(RedoBtn, QString::fromUtf8("Znovu|Znovu provede akci vrácenou zpět."));
  RedoButton = AddSplit(RedoBtn);
  addSeparator();
  // These two are checkable, so their checked state can mark whether a bar is shown.
  SearchBarBtn =
      Add("Hledání|Zobrazí/skryje panel nástrojů Hledání.", ToolbarIcon(TToolIcon::Search), true);
  ReplaceBarBtn = Add("Nahrazení|Zobrazí/skryje panel nástrojů Nahrazení.",
                      ToolbarIcon(TToolIcon::Replace), true);
  // Called last so the close button sits behind every other item, as AddCloseButton requires.
  AddCloseButton();
}

QAction* TStandardBar::Add(const QString& hint, const QIcon& icon, bool checkable) {
  auto* action = new QAction(icon, ShortHint(hint), this);
  SetHint(action, hint);
  action->setCheckable(checkable);
  addAction(action);
  return action;
}

TSplitButton* TStandardBar::AddSplit(QAction* action) {
  auto* button = new TSplitButton(this);
  button->setDefaultAction(action);
  button->setAutoRaise(true);
  // Set by hand, since a widget added with addWidget does not take the size the bar gives its own
  // action buttons.
  button->setIconSize(iconSize());
  addWidget(button);
  return button;
}

// ---------------------------------------------------------------------------------------------

TTreeBar::TTreeBar(QAction* addGroup, QAction* addItem, QAction* rename, QAction* changeTag,
                   QAction* remove, QAction* moveUp, QAction* moveDown, QWidget* parent)
    : TClosableToolBar(QString::fromUtf8("Strom"), "TreeBar", parent) {
  addGroup->setIcon(ToolbarIcon(TToolIcon::AddGroup));
  addItem->setIcon(ToolbarIcon(TToolIcon::AddPage));
  rename->setIcon(ToolbarIcon(TToolIcon::Rename));
  changeTag->setIcon(ToolbarIcon(TToolIcon::ChangeTag));
  remove->setIcon(ToolbarIcon(TToolIcon::Delete));
  moveUp->setIcon(ToolbarIcon(TToolIcon::MoveUp));
  moveDown->setIcon(ToolbarIcon(TToolIcon::MoveDown));
  addAction(addGroup);
  addAction(addItem);
  addAction(rename);
  addSeparator();
  ChangeTagBtn = new QToolButton(this);
  ChangeTagBtn->setObjectName("ChangeTagBtn");
  ChangeTagBtn->setDefaultAction(changeTag);
  // With MenuButtonPopup, the main part triggers changeTag and the arrow part opens the button's
  // menu.
  ChangeTagBtn->setPopupMode(QToolButton::MenuButtonPopup);
  ChangeTagBtn->setAutoRaise(true);
  ChangeTagBtn->setIconSize(iconSize());
  addWidget(ChangeTagBtn);
  addAction(remove);
  addSeparator();
  addAction(moveUp);
  addAction(moveDown);
  AddCloseButton();
}
