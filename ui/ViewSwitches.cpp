/*
 * Creates checkable actions in pairs, one pair for each of the five switchable parts, and keeps
 * both marks of a pair equal to whether the target widget is shown. Triggering either action of a
 * pair toggles its widget and rewrites both marks. SetMarksFromState resyncs every pair after
 * widgets change by other means. BindSettings keeps the visibility of the tree, top panel and
 * status bar with the stored settings.
 */
#include "ViewSwitches.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>

#include "settings/SettingsStore.h"

TViewSwitches::TViewSwitches(const TViewTargets& targets, QObject* parent)
    : QObject(parent), FTargets(targets) {
  const char* standardHint = "Zobrazí/skryje standardní panel nástrojů.";
  const char* treeBarHint = "Zobrazí/skryje panel nástrojů Strom.";
  const char* treeHint = "Zobrazí/skryje strom.";
  const char* topHint = "Zobrazí/skryje horní panel.";
  const char* statusHint = "Zobrazí/skryje stavový řádek.";
  // Each part gets two identical actions so that two places can each hold their own, for example a
  // menu and a context menu, and both must stay in step.
  StandardItem = Make("&Standardní", standardHint, this);
  StandardItem2 = Make("&Standardní", standardHint, this);
  TreeItem4 = Make("S&trom", treeBarHint, this);
  TreeItem5 = Make("S&trom", treeBarHint, this);
  TreeItem2 = Make("&Strom", treeHint, this);
  // Only the first tree action carries F9, so the shortcut fires once rather than being ambiguous
  // between two actions.
  TreeItem2->setShortcut(Qt::Key_F9);
  TreeItem3 = Make("&Strom", treeHint, this);
  TopPanelItem = Make("&Horní panel", topHint, this);
  TopPanelItem2 = Make("&Horní panel", topHint, this);
  StatusBarItem = Make("S&tavový řádek", statusHint, this);
  StatusBarItem2 = Make("S&tavový řádek", statusHint, this);
  for (QAction* a : {StandardItem, StandardItem2})
    connect(a, &QAction::triggered, this, [this] { ViewStandardBar(); });
  for (QAction* a : {TreeItem4, TreeItem5})
    connect(a, &QAction::triggered, this, [this] { ViewTreeBar(); });
  for (QAction* a : {TreeItem2, TreeItem3})
    connect(a, &QAction::triggered, this, [this] { ViewTree(); });
  for (QAction* a : {TopPanelItem, TopPanelItem2})
    connect(a, &QAction::triggered, this, [this] { ViewTopPanel(); });
  for (QAction* a : {StatusBarItem, StatusBarItem2})
    connect(a, &QAction::triggered, this, [this] { ViewStatusBar(); });
}

QAction* TViewSwitches::Make(const char* caption, const char* hint, QObject* parent) {
  auto* action = new QAction(QString::fromUtf8(caption), parent);
  action->setCheckable(true);
  action->setStatusTip(QString::fromUtf8(hint));
  return action;
}

// The entry has flipped its own mark already; the marks are set again from what is shown.
void TViewSwitches::Toggle(QWidget* widget, QAction* mark, QAction* mark2) {
  // Visibility is taken from the widget itself, not from the mark, so a widget hidden by other
  // means is still toggled correctly.
  widget->setVisible(widget->isHidden());
  mark->setChecked(!widget->isHidden());
  mark2->setChecked(!widget->isHidden());
}

void TViewSwitches::ViewStandardBar() {
  Toggle(FTargets.StandardBar, StandardItem, StandardItem2);
}

void TViewSwitches::ViewTreeBar() {
  Toggle(FTargets.TreeBar, TreeItem4, TreeItem5);
}

void TViewSwitches::ViewTree() {
  Toggle(FTargets.Tree, TreeItem2, TreeItem3);
  // A zero handle width removes the splitter handle while the tree is hidden; it comes back at 2
  // pixels when the tree returns.
  FTargets.Splitter->setHandleWidth(FTargets.Tree->isHidden() ? 0 : 2);
}

void TViewSwitches::ViewTopPanel() {
  Toggle(FTargets.TopPanel, TopPanelItem, TopPanelItem2);
}

void TViewSwitches::ViewStatusBar() {
  Toggle(FTargets.StatusBar, StatusBarItem, StatusBarItem2);
}

// Only the marks are cleared; the widget is not touched, since it is already closed through its
// own close control.
void TViewSwitches::StandardBarClose() {
  StandardItem->setChecked(false);
  StandardItem2->setChecked(false);
}

void TViewSwitches::TreeBarClose() {
  TreeItem4->setChecked(false);
  TreeItem5->setChecked(false);
}

void TViewSwitches::SetMarksFromState() {
  const struct {
    QWidget* Widget;
    QAction *Mark, *Mark2;
  } switches[] = {{FTargets.StandardBar, StandardItem, StandardItem2},
                  {FTargets.TreeBar, TreeItem4, TreeItem5},
                  {FTargets.Tree, TreeItem2, TreeItem3},
                  {FTargets.TopPanel, TopPanelItem, TopPanelItem2},
                  {FTargets.StatusBar, StatusBarItem, StatusBarItem2}};
  for (const auto& s : switches) {
    s.Mark->setChecked(!s.Widget->isHidden());
    s.Mark2->setChecked(!s.Widget->isHidden());
  }
  // The splitter handle is matched to the tree's state here too, so a tree restored hidden leaves
  // no handle.
  FTargets.Splitter->setHandleWidth(FTargets.Tree->isHidden() ? 0 : 2);
}

void TViewSwitches::BindSettings(SettingsStore& store) {
  // Only these three parts are kept by this object; the two tool bars are not bound here.
  for (const auto& [path, widget] : {std::pair{"PageTree.Visible", FTargets.Tree},
                                     std::pair{"TopPanel.Visible", FTargets.TopPanel},
                                     std::pair{"StatusBar.Visible", FTargets.StatusBar}})
    store.BindBool(
        path, [widget] { return !widget->isHidden(); },
        [widget](bool visible) { widget->setVisible(visible); });
}
