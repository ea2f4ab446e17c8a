// Showing and hiding the standard and tree toolbars, the tree, the top panel and the status bar,
// each from two menu entries whose marks always tell the state.
#pragma once

#include <QObject>

class QAction;
class QSplitter;
class QToolBar;
class QWidget;
class SettingsStore;

struct TViewTargets {
  QToolBar* StandardBar = nullptr;
  QToolBar* TreeBar = nullptr;
  QWidget* Tree = nullptr;
  QWidget* TopPanel = nullptr;
  QWidget* StatusBar = nullptr;
  QSplitter* Splitter = nullptr;
};

class TViewSwitches : public QObject {
  Q_OBJECT

 public:
  TViewSwitches(const TViewTargets& targets, QObject* parent);

  // The View menu's entries and their twins in the toolbar menu and the view menu.
  QAction *StandardItem, *StandardItem2, *TreeItem4, *TreeItem5, *TreeItem2, *TreeItem3,
      *TopPanelItem, *TopPanelItem2, *StatusBarItem, *StatusBarItem2;

  void ViewStandardBar();
  void ViewTreeBar();
  void ViewTree();
  void ViewTopPanel();
  void ViewStatusBar();
  // A floating toolbar closed with its own button.
  void StandardBarClose();
  void TreeBarClose();
  // Every mark from what is shown, when the window is first shown.
  void SetMarksFromState();
  // The tree, the top panel and the status bar keep their visibility with the window's settings.
  void BindSettings(SettingsStore& store);

 private:
  QAction* Make(const char* caption, const char* hint, QObject* parent);
  void Toggle(QWidget* widget, QAction* mark, QAction* mark2);

  TViewTargets FTargets;
};
