// The tree on the left of the main window: one top-level row per group, one child per page.
// Rows change only in answer to the model's notifications (the main window forwards them
// here); user actions in the tree become SetActive, a group's Expanded, or one transaction.
#pragma once

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeView>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

class QAction;
class QActionGroup;
class QMenu;
class TAppDocument;
class TZBDGroup;
class TZBDGroups;
class TZBDPage;
class TZBDPages;
class ISettings;
class TPageTree;
class TPageTreeModel;

// The picture a row shows (an index into the image lists), -1 for none.
int ItemImage(const QModelIndex& index);

class TPageTreeWidget : public QTreeView {
  Q_OBJECT
 public:
  TPageTreeWidget(TPageTree* owner, QWidget* parent);
  TPageTreeModel* Model() const { return FModel; }
  bool IsEditing() const { return state() == EditingState; }
  // Closes an open label editor without renaming anything.
  void CancelEdit();
  // Closes an open label editor with its rename, at once: Enter leaves that to the event loop,
  // and a command that comes first would find the tree still editing and open no editor.
  void CommitEdit();
  // Where the row's picture and label end; what lies right of it is empty space.
  int LabelRight(const QModelIndex& index) const;
  int LabelLeft(const QModelIndex& index) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  TPageTree* FOwner;
  TPageTreeModel* FModel;
  // The last press reached the view; a release whose press it never saw must not reach it
  // either, or it selects by a state that press left behind (and clears the selection).
  bool FPressPassedOn = false;
};

class TPageTree : public QObject {
  Q_OBJECT
 public:
  TPageTree(TAppDocument* document, ISettings* settings, QWidget* parent);

  TPageTreeWidget* PageTree;

  // Tree menu, the tree's context menu and the three colour submenus.
  QMenu* TreeMenu;
  QMenu* PageTreePopup;
  QMenu* TagItem;
  QMenu* TagItem2;
  QMenu* TagPopup;
  QAction *NewGroupItem, *NewPageItem, *RenameItem, *DeleteItem2, *PrevNodeItem, *NextNodeItem,
      *MoveUpItem, *MoveDownItem;
  QAction *NewGroupItem2, *NewPageItem2, *RenameItem2, *DeleteItem4, *CutItem3, *CopyItem3,
      *PasteItem3, *PrevNodeItem2, *nextNodeItem2, *MoveUpItem2, *MoveDownItem2;
  // The command of the colour button, which cycles the colours.
  QAction* ChangeTagAction;
  // Colour entries of TagItem, TagItem2 and TagPopup, in tag order.
  std::array<std::array<QAction*, 6>, 3> TagEntries;
  // The menu of the view toggles, offered on the tree's empty space.
  QMenu* ViewPopup = nullptr;
  // The menu a right click opens, chosen by the last mouse press.
  QMenu* ContextMenu() const { return FContextMenu; }

  // Ctrl is held during a drag: the drop duplicates.
  bool DragCopy = false;
  // Nesting of whole-document operations.
  int OperationDepth = 0;

  // Failures of the commands go here (the window shows them).
  std::function<void(const std::exception&)> OnError;

  // ---- Reactions to the model ----
  void GroupInserted(TZBDGroups* groups, std::int32_t index);
  void PageInserted(TZBDPages* pages, std::int32_t index);
  void GroupsExchanging(TZBDGroups* groups, std::int32_t index1, std::int32_t index2);
  void PagesExchanging(TZBDPages* pages, std::int32_t index1, std::int32_t index2);
  void GroupDeleting(TZBDGroups* groups, std::int32_t index);
  void PageDeleting(TZBDPages* pages, std::int32_t index);
  void SetItemLabel(TZBDGroup* group);
  void SetItemLabel(TZBDPage* page);
  void GroupExpandedChanged(TZBDGroup* group);
  void GroupTagChanged(TZBDGroup* group);
  // Selects the active item's item and sets the commands' states and colour ticks.
  void ActiveChanged();
  void StructureChanging();
  void StructureChanged();
  void DocumentOperationBegin();
  void DocumentOperationEnd();
  void RebuildTree();
  // Takes every row out at once and unlinks every group and page, before the whole document
  // goes (a new one, a load, the window closing).
  void ClearItems();

  // ---- Tree events ----
  void PageTreeChange(const QModelIndex& current);
  void PageTreeExpanded(const QModelIndex& index);
  void PageTreeCollapsed(const QModelIndex& index);
  void PageTreeEdited(const QModelIndex& index, const QString& text);
  void PageTreeClick();
  void PageTreeMouseDown(const QPoint& pos);
  // A drag of the selected item starts or ends.
  void PageTreeStartDrag();
  void PageTreeEndDrag();
  // target: the row under the mouse, invalid on the empty space.
  bool PageTreeDragOver(QObject* source, const QModelIndex& target, bool ctrl);
  void PageTreeDragDrop(QObject* source, const QModelIndex& target);
  QModelIndex DraggedItem() const { return FDragItem; }

  // ---- Commands ----
  void TreeAddGroup();
  void TreeAddItem();
  void TreeRename();
  void TreeDelete();
  void TreeMoveUp();
  void TreeMoveDown();
  void TreePrevNode();
  void TreeNextNode();
  void TreeSetTag(int entry);
  void TreeChangeTag();
  // The Edit commands while the tree has the focus: they act on the selected page or group.
  void TreeCut();
  void TreeCopy();
  void TreePaste();

  // Group and page position of a row (page -1 for a group's row; both -1 for none).
  static void ItemPosition(const QModelIndex& index, std::int32_t& group, std::int32_t& page);
  // Every row the user can see, in display order: each group, followed by its pages when open.
  QList<QModelIndex> AllItems() const;
  // The row of group g's page p (-1: the group's own).
  QModelIndex ItemAt(std::int32_t g, std::int32_t p) const;
  bool LowIcons() const;

 signals:
  // The settings ask for the editor to take the focus after a click or an edit.
  void EditorFocusRequested();

 private:
  QAction* AddCommand(QMenu* menu, const QString& caption, const QString& hint,
                      const QKeySequence& shortcut, void (TPageTree::*command)());
  QMenu* AddTagMenu(int which, const QString& caption, QMenu* parent);
  void Guard(const std::function<void()>& step);
  const QList<QIcon>& Images() const;
  static int GroupImage(const TZBDGroup* group);
  // The group of a row the user opened or closed (null for a page's row or while the tree
  // itself opens and closes rows).
  TZBDGroup* UserToggledGroup(const QModelIndex& index) const;
  void ApplyGroupLook(TZBDGroup* group);
  // All rows afresh from the model in one reset.
  void BuildItems();
  void SelectActive();
  void SetCurrent(const QModelIndex& index);
  // The row X goes in front of row Y of the same parent (to the end when Y is invalid), with
  // its label, picture, pages and open state.
  void MoveTreeItem(const QModelIndex& x, const QModelIndex& y);
  void SetEnabled(std::initializer_list<QAction*> actions, bool enabled);

  TAppDocument* FDocument;
  ISettings* FSettings;
  QList<QIcon> FHighImages;
  QList<QIcon> FLowImages;
  QMenu* FContextMenu = nullptr;
  QPersistentModelIndex FDragItem;
  // Reactions suspended while the window itself selects, or moves and re-creates items.
  int FSelecting = 0;
  int FExpandSuspended = 0;
  // A new document or a load is under way: no rows until it ends, then all at once.
  bool FReplacing = false;
};
