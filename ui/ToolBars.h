// The window's toolbars: a common base that gives a floating toolbar a close button of its own,
// the standard toolbar with its split undo and redo buttons, and the tree toolbar.
#pragma once

#include <QToolBar>
#include <QToolButton>
#include <functional>

class QAction;
class QMenu;

// Qt's floating toolbar has no frame and so no close button; this one shows one while it floats.
// Closing it hides the toolbar and calls Closed.
class TClosableToolBar : public QToolBar {
  Q_OBJECT

 public:
  TClosableToolBar(const QString& caption, const char* name, QWidget* parent);
  QToolButton* CloseBtn = nullptr;
  std::function<void()> Closed;

 protected:
  // Puts the close button behind the toolbar's own items; call once they are all added.
  void AddCloseButton();
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* FCloseBtnAction = nullptr;
};

// A button whose arrow part runs DropDown instead of opening a menu; from the keyboard Alt+Down
// or F4 does the same, as for a drop-down list.
class TSplitButton : public QToolButton {
  Q_OBJECT

 public:
  explicit TSplitButton(QWidget* parent = nullptr);
  std::function<void()> DropDown;
  // The arrow part, in the button's own coordinates.
  QRect ArrowRect() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class TStandardBar : public TClosableToolBar {
  Q_OBJECT

 public:
  // The window's own commands for New, Open and Save; the rest are the bar's.
  TStandardBar(QAction* newItem, QAction* openItem, QAction* saveItem, QWidget* parent);
  QAction *NewBtn, *OpenBtn, *SaveBtn, *PrintBtn, *CutBtn, *CopyBtn, *PasteBtn, *UndoBtn, *RedoBtn,
      *SearchBarBtn, *ReplaceBarBtn;
  TSplitButton *UndoButton, *RedoButton;

 private:
  QAction* Add(const QString& hint, const QIcon& icon, bool checkable = false);
  TSplitButton* AddSplit(QAction* action);
};

class TTreeBar : public TClosableToolBar {
  Q_OBJECT

 public:
  // The tree's commands; the colour button's arrow drops down the colour menu.
  TTreeBar(QAction* addGroup, QAction* addItem, QAction* rename, QAction* changeTag,
           QAction* remove, QAction* moveUp, QAction* moveDown, QWidget* parent);
  QToolButton* ChangeTagBtn;
};
