#include "PageTree.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "PageTreeModel.h"
#include "core/AppDocument.h"
#include "core/ExtendedMemoryStream.h"
#include "core/Services.h"
#include "platform/QtText.h"
#include "widgets/Hints.h"
#include "widgets/TreeImages.h"

namespace {
constexpr const char* TreeDragFormat = "application/x-zabo-tree-item";

// Keeps a suspension counter raised for one scope.
class TSuspend {
 public:
  explicit TSuspend(int& counter) : FCounter(counter) { ++FCounter; }
  ~TSuspend() { --FCounter; }
  TSuspend(const TSuspend&) = delete;
  TSuspend& operator=(const TSuspend&) = delete;

 private:
  int& FCounter;
};

// The in-place editor hands the new label to the window instead of writing it into the item:
// the item is relabelled only when the model announces the new name.
class TLabelDelegate : public QStyledItemDelegate {
 public:
  TLabelDelegate(TPageTreeWidget* tree, TPageTree* owner)
      : QStyledItemDelegate(tree), FOwner(owner) {}
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && index.isValid()) FOwner->PageTreeEdited(index, line->text());
  }

 private:
  TPageTree* FOwner;
};
}  // namespace

int ItemImage(const QModelIndex& index) {
  return index.isValid() ? index.data(ImageRole).toInt() : -1;
}

// ---------------------------------------------------------------------------------------------
// The tree control

TPageTreeWidget::TPageTreeWidget(TPageTree* owner, QWidget* parent)
    : QTreeView(parent), FOwner(owner), FModel(new TPageTreeModel(this)) {
  setObjectName("PageTree");
  setAccessibleName("Strom stránek");
  setModel(FModel);
  setHeaderHidden(true);
  setIndentation(19);
  setIconSize(QSize(16, 16));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(false);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DragDrop);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setUniformRowHeights(true);
  setItemDelegate(new TLabelDelegate(this, owner));
}

int TPageTreeWidget::LabelLeft(const QModelIndex& index) const {
  return visualRect(index).left();
}

int TPageTreeWidget::LabelRight(const QModelIndex& index) const {
  QRect rect = visualRect(index);
  // Picture, the gaps around it and the text.
  return rect.left() + iconSize().width() + 8 +
         fontMetrics().horizontalAdvance(index.data(Qt::DisplayRole).toString());
}

void TPageTreeWidget::CancelEdit() {
  if (!IsEditing()) return;
  if (QWidget* editor = indexWidget(currentIndex()))
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TPageTreeWidget::CommitEdit() {
  if (!IsEditing()) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void TPageTreeWidget::mousePressEvent(QMouseEvent* event) {
  QPoint pos = event->position().toPoint();
  QModelIndex index = indexAt(pos);
  FOwner->PageTreeMouseDown(pos);
  // Empty space, or right of a label: nothing to select there.
  FPressPassedOn = index.isValid() && pos.x() <= LabelRight(index);
  if (!FPressPassedOn) return;
  QTreeView::mousePressEvent(event);
}

// A click is the left button's, anywhere in the tree, as on an item so on the empty space.
void TPageTreeWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (FPressPassedOn) QTreeView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()))
    FOwner->PageTreeClick();
}

void TPageTreeWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && !IsEditing()) {
    FOwner->TreeDelete();
    return;
  }
  // Ctrl(+Shift)+PageUp/PageDown belong to the Tree menu; reaching here, that command is
  // disabled, and the view's own page step would select another item.
  if ((event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) &&
      (event->modifiers() & Qt::ControlModifier)) {
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void TPageTreeWidget::startDrag(Qt::DropActions) {
  QModelIndex item = currentIndex();
  if (!item.isValid()) return;
  FOwner->PageTreeStartDrag();
  auto* drag = new QDrag(this);
  auto* mime = new QMimeData;
  mime->setData(TreeDragFormat, QByteArray());
  drag->setMimeData(mime);
  drag->setPixmap(
      item.data(Qt::DecorationRole).value<QIcon>().pixmap(QSize(16, 16), devicePixelRatioF()));
  drag->setDragCursor(MakeDragCopyCursorPixmap(devicePixelRatioF()), Qt::CopyAction);
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  FOwner->PageTreeEndDrag();
}

void TPageTreeWidget::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(TreeDragFormat))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TPageTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
  QPoint pos = event->position().toPoint();
  bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (FOwner->PageTreeDragOver(event->source(), indexAt(pos), ctrl)) {
    event->setDropAction(ctrl ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TPageTreeWidget::dropEvent(QDropEvent* event) {
  QPoint pos = event->position().toPoint();
  QModelIndex target = indexAt(pos);
  bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (!FOwner->PageTreeDragOver(event->source(), target, ctrl)) {
    event->ignore();
    return;
  }
  event->setDropAction(ctrl ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
  FOwner->PageTreeDragDrop(event->source(), target);
}

// ---------------------------------------------------------------------------------------------
// Menus

TPageTree::TPageTree(TAppDocument* document, ISettings* settings, QWidget* parent)
    : QObject(parent),
      FDocument(document),
      FSettings(settings),
      FHighImages(MakeTreeImages(false)),
      FLowImages(MakeTreeImages(true)) {
  PageTree = new TPageTreeWidget(this, parent);
  PageTree->resize(200, PageTree->height());

  TreeMenu = new QMenu("S&trom", parent);
  TreeMenu->setObjectName("TreeItem");
  NewGroupItem = AddCommand(TreeMenu, "Nová s&kupina", "Nová skupina|Vytvoří novou skupinu.",
                            Qt::Key_F7, &TPageTree::TreeAddGroup);
  NewPageItem = AddCommand(TreeMenu, "&Nová stránka", "Nová stránka|Vytvoří novou stránku.",
                           Qt::SHIFT | Qt::Key_F4, &TPageTree::TreeAddItem);
  TreeMenu->addSeparator();
  RenameItem = AddCommand(TreeMenu, "&Přejmenovat", "Přejmenovat|Přejmenuje vybranou položku.",
                          Qt::Key_F2, &TPageTree::TreeRename);
  TagItem = AddTagMenu(0, "&Barva", TreeMenu);
  DeleteItem2 = AddCommand(TreeMenu, "&Smazat", "Smazat|Smaže vybranou položku.", Qt::Key_F8,
                           &TPageTree::TreeDelete);
  TreeMenu->addSeparator();
  PrevNodeItem =
      AddCommand(TreeMenu, "Před&chozí položka", "Předchozí položka|Vybere předchozí položku.",
                 Qt::CTRL | Qt::Key_PageUp, &TPageTree::TreePrevNode);
  NextNodeItem = AddCommand(TreeMenu, "Nás&ledující položka",
                            "Následující položka|Vybere následující položku.",
                            Qt::CTRL | Qt::Key_PageDown, &TPageTree::TreeNextNode);
  TreeMenu->addSeparator();
  MoveUpItem =
      AddCommand(TreeMenu, "Posunout na&horu", "Posunout nahoru|Posune vybranou položku nahoru.",
                 Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp, &TPageTree::TreeMoveUp);
  MoveDownItem =
      AddCommand(TreeMenu, "Posunout &dolů", "Posunout dolů|Posune vybranou položku dolů.",
                 Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown, &TPageTree::TreeMoveDown);

  // The same entries without shortcuts, with the clipboard block after the delete entry.
  PageTreePopup = new QMenu(parent);
  PageTreePopup->setObjectName("PageTreePopup");
  QKeySequence none;
  NewGroupItem2 = AddCommand(PageTreePopup, "Nová s&kupina", "Nová skupina|Vytvoří novou skupinu.",
                             none, &TPageTree::TreeAddGroup);
  NewPageItem2 = AddCommand(PageTreePopup, "&Nová stránka", "Nová stránka|Vytvoří novou stránku.",
                            none, &TPageTree::TreeAddItem);
  PageTreePopup->addSeparator();
  RenameItem2 =
      AddCommand(PageTreePopup, "&Přejmenovat", "Přejmenovat|Přejmenuje vybranou položku.", none,
                 &TPageTree::TreeRename);
  TagItem2 = AddTagMenu(1, "&Barva", PageTreePopup);
  DeleteItem4 = AddCommand(PageTreePopup, "&Smazat", "Smazat|Smaže vybranou položku.", none,
                           &TPageTree::TreeDelete);
  PageTreePopup->addSeparator();
  CutItem3 = AddCommand(PageTreePopup, "&Vyjmout", "Vyjmout|Přesune vybranou položku do schránky.",
                        none, &TPageTree::TreeCut);
  CopyItem3 =
      AddCommand(PageTreePopup, "&Kopírovat", "Kopírovat|Zkopíruje vybranou položku do schránky.",
                 none, &TPageTree::TreeCopy);
  PasteItem3 = AddCommand(PageTreePopup, "V&ložit", "Vložit|Vloží obsah schránky.", none,
                          &TPageTree::TreePaste);
  PageTreePopup->addSeparator();
  PrevNodeItem2 =
      AddCommand(PageTreePopup, "Před&chozí položka", "Předchozí položka|Vybere předchozí položku.",
                 none, &TPageTree::TreePrevNode);
  nextNodeItem2 =
      AddCommand(PageTreePopup, "Nás&ledující položka",
                 "Následující položka|Vybere následující položku.", none, &TPageTree::TreeNextNode);
  PageTreePopup->addSeparator();
  MoveUpItem2 =
      AddCommand(PageTreePopup, "Posunout na&horu",
                 "Posunout nahoru|Posune vybranou položku nahoru.", none, &TPageTree::TreeMoveUp);
  MoveDownItem2 =
      AddCommand(PageTreePopup, "Posunout &dolů", "Posunout dolů|Posune vybranou položku dolů.",
                 none, &TPageTree::TreeMoveDown);

  TagPopup = AddTagMenu(2, QString(), nullptr);
  TagPopup->setParent(parent, TagPopup->windowFlags());
  ChangeTagAction = new QAction("Změnit barvu", this);
  ChangeTagAction->setStatusTip("Cyklicky mění barvu ikony skupiny.");
  ChangeTagAction->setToolTip("Změnit barvu");
  ChangeTagAction->setMenu(TagPopup);
  connect(ChangeTagAction, &QAction::triggered, this, [this] { TreeChangeTag(); });

  FContextMenu = PageTreePopup;
  connect(PageTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { PageTreeChange(current); });
  connect(PageTree, &QTreeView::expanded, this,
          [this](const QModelIndex& index) { PageTreeExpanded(index); });
  connect(PageTree, &QTreeView::collapsed, this,
          [this](const QModelIndex& index) { PageTreeCollapsed(index); });
  connect(PageTree, &QTreeView::doubleClicked, this, [this] { TreeRename(); });
  connect(PageTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (FContextMenu && !FContextMenu->isEmpty())
      FContextMenu->popup(PageTree->viewport()->mapToGlobal(pos));
  });
  ActiveChanged();
}

// A hint is "short|long": the short part is the tooltip, the long part goes to the status bar.
QAction* TPageTree::AddCommand(QMenu* menu, const QString& caption, const QString& hint,
                               const QKeySequence& shortcut, void (TPageTree::*command)()) {
  auto* action = new QAction(caption, menu);
  SetHint(action, hint);
  action->setShortcut(shortcut);
  if (!shortcut.isEmpty()) action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
  menu->addAction(action);
  return action;
}

QMenu* TPageTree::AddTagMenu(int which, const QString& caption, QMenu* parent) {
  static const char* const captions[TagCount] = {"&Žlutá", "&Červená", "&Zelená",
                                                 "&Modrá", "&Fialová", "&Tyrkysová"};
  static const char* const hints[TagCount] = {
      "Žlutá|Změní barvu skupiny na žlutou.",     "Červená|Změní barvu skupiny na červenou.",
      "Zelená|Změní barvu skupiny na zelenou.",   "Modrá|Změní barvu skupiny na modrou.",
      "Fialová|Změní barvu skupiny na fialovou.", "Tyrkysová|Změní barvu skupiny na tyrkysovou."};
  auto* menu = parent ? parent->addMenu(caption) : new QMenu(caption);
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  for (int tag = 0; tag < TagCount; ++tag) {
    QString hint = QString::fromUtf8(hints[tag]);
    auto* action = new QAction(QString::fromUtf8(captions[tag]), menu);
    SetHint(action, hint);
    action->setCheckable(true);
    action->setIcon(FHighImages[2 * tag]);
    group->addAction(action);
    menu->addAction(action);
    connect(action, &QAction::triggered, this, [this, tag] { TreeSetTag(tag); });
    TagEntries[which][tag] = action;
  }
  return menu;
}

void TPageTree::Guard(const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& error) {
    if (OnError) OnError(error);
  }
}

bool TPageTree::LowIcons() const {
  return FSettings && FSettings->GetBool("LowIcons");
}

// ---------------------------------------------------------------------------------------------
// Rows

const QList<QIcon>& TPageTree::Images() const {
  return LowIcons() ? FLowImages : FHighImages;
}

int TPageTree::GroupImage(const TZBDGroup* group) {
  return 2 * group->Tag() + (group->Expanded() ? 1 : 0);
}

QModelIndex TPageTree::ItemAt(std::int32_t g, std::int32_t p) const {
  TPageTreeModel::TGroupRow* row = PageTree->Model()->GroupRow(g);
  if (!row) return {};
  return p < 0 ? PageTree->Model()->GroupIndex(row) : PageTree->Model()->PageIndex(row, p);
}

void TPageTree::ItemPosition(const QModelIndex& index, std::int32_t& group, std::int32_t& page) {
  group = page = -1;
  if (!index.isValid()) return;
  if (TPageTreeModel::IsPage(index)) {
    group = index.parent().row();
    page = index.row();
  } else {
    group = index.row();
  }
}

QList<QModelIndex> TPageTree::AllItems() const {
  QList<QModelIndex> items;
  TPageTreeModel* model = PageTree->Model();
  for (int g = 0; g < model->GroupCount(); ++g) {
    QModelIndex group = model->index(g, 0);
    items << group;
    if (!PageTree->isExpanded(group)) continue;
    for (int p = 0; p < model->rowCount(group); ++p) items << model->index(p, 0, group);
  }
  return items;
}

// The group's row opens or closes to match Expanded and shows the matching folder.
void TPageTree::ApplyGroupLook(TZBDGroup* group) {
  QModelIndex index = PageTree->Model()->IndexOf(group);
  if (!index.isValid()) return;
  TSuspend expanding(FExpandSuspended);
  PageTree->setExpanded(index, group->Expanded());
  PageTree->Model()->SetImages(Images());
  PageTree->Model()->SetImage(PageTree->Model()->RowOf(index), GroupImage(group));
}

void TPageTree::GroupInserted(TZBDGroups* groups, std::int32_t index) {
  if (FReplacing) return;
  TZBDGroup* group = groups->Items(index);
  TSuspend selecting(FSelecting);
  PageTree->Model()->InsertGroup(index, group, GroupImage(group));
  ApplyGroupLook(group);
}

void TPageTree::PageInserted(TZBDPages* pages, std::int32_t index) {
  TZBDGroup* group = pages->Group();
  auto* row = static_cast<TPageTreeModel::TGroupRow*>(group->Node());
  // A group not in the tree brings all of its pages when it comes.
  if (FReplacing || !row) return;
  TSuspend selecting(FSelecting);
  PageTree->Model()->InsertPage(row, index, pages->Items(index));
  // The group may just have received its first page.
  ApplyGroupLook(group);
}

void TPageTree::MoveTreeItem(const QModelIndex& x, const QModelIndex& y) {
  TSuspend expanding(FExpandSuspended);
  TSuspend selecting(FSelecting);
  TPageTreeModel* model = PageTree->Model();
  QModelIndex parent = x.parent();
  int before = y.isValid() ? y.row() : model->rowCount(parent);
  if (TPageTreeModel::IsPage(x))
    model->MovePage(model->RowOf(x), x.row(), before);
  else
    model->MoveGroup(x.row(), before);
}

// The second row goes in front of the first; when they are not neighbours the first then goes
// where the second was.
void TPageTree::GroupsExchanging(TZBDGroups* groups, std::int32_t index1, std::int32_t index2) {
  TPageTreeModel* model = PageTree->Model();
  QModelIndex x = model->IndexOf(groups->Items(index2));
  QModelIndex y = model->IndexOf(groups->Items(index1));
  if (!x.isValid() || !y.isValid()) return;
  MoveTreeItem(x, y);
  if (index2 != index1 + 1)
    MoveTreeItem(model->IndexOf(groups->Items(index1)), model->index(index2 + 1, 0));
}

void TPageTree::PagesExchanging(TZBDPages* pages, std::int32_t index1, std::int32_t index2) {
  TPageTreeModel* model = PageTree->Model();
  auto* row = static_cast<TPageTreeModel::TGroupRow*>(pages->Group()->Node());
  QModelIndex x = model->PageIndex(row, index2);
  QModelIndex y = model->PageIndex(row, index1);
  if (!x.isValid() || !y.isValid()) return;
  MoveTreeItem(x, y);
  if (index2 != index1 + 1)
    MoveTreeItem(model->PageIndex(row, index1 + 1), model->PageIndex(row, index2 + 1));
}

void TPageTree::GroupDeleting(TZBDGroups* groups, std::int32_t index) {
  QModelIndex item = PageTree->Model()->IndexOf(groups->Items(index));
  if (!item.isValid()) return;
  TSuspend selecting(FSelecting);
  PageTree->Model()->RemoveGroup(item.row());
}

void TPageTree::PageDeleting(TZBDPages* pages, std::int32_t index) {
  QModelIndex item = PageTree->Model()->IndexOf(pages->Items(index));
  if (!item.isValid()) return;
  TSuspend selecting(FSelecting);
  PageTree->Model()->RemovePage(PageTree->Model()->RowOf(item), item.row());
}

void TPageTree::SetItemLabel(TZBDGroup* group) {
  PageTree->Model()->LabelChanged(PageTree->Model()->IndexOf(group));
}

void TPageTree::SetItemLabel(TZBDPage* page) {
  PageTree->Model()->LabelChanged(PageTree->Model()->IndexOf(page));
}

void TPageTree::GroupExpandedChanged(TZBDGroup* group) {
  ApplyGroupLook(group);
}

void TPageTree::GroupTagChanged(TZBDGroup* group) {
  ApplyGroupLook(group);
  if (group == FDocument->ActiveGroupObject())
    for (auto& entries : TagEntries) entries[group->Tag() % TagCount]->setChecked(true);
}

void TPageTree::SetEnabled(std::initializer_list<QAction*> actions, bool enabled) {
  for (QAction* action : actions) action->setEnabled(enabled);
}

// The view would hand an open label editor's text to the rename of whatever is active once the
// current row moves; the document has already moved on, so the edit is dropped instead.
void TPageTree::SetCurrent(const QModelIndex& index) {
  if (index != PageTree->currentIndex()) PageTree->CancelEdit();
  PageTree->setCurrentIndex(index);
  if (!index.isValid()) PageTree->clearSelection();
}

void TPageTree::ActiveChanged() {
  TZBDGroup* group = FDocument->ActiveGroupObject();
  TZBDPage* page = FDocument->ActivePageObject();
  {
    TSuspend selecting(FSelecting);
    QModelIndex item = page    ? ItemAt(FDocument->ActiveGroup(), FDocument->ActivePage())
                       : group ? PageTree->Model()->IndexOf(group)
                               : QModelIndex();
    // Showing a page opens its group, as the user would see it.
    if (page && group && !group->Expanded() && item.isValid()) group->SetExpanded(true);
    SetCurrent(item);
  }
  bool anyActive = group != nullptr;
  std::int32_t n = page ? FDocument->ActivePage() : FDocument->ActiveGroup();
  std::int32_t c = page ? group->Pages().Count() : FDocument->Groups().Count();
  SetEnabled({NewPageItem, NewPageItem2, RenameItem, RenameItem2, DeleteItem2, DeleteItem4},
             anyActive);
  bool tagging = anyActive && !page;
  TagItem->setEnabled(tagging);
  TagItem2->menuAction()->setEnabled(tagging);
  TagItem->menuAction()->setEnabled(tagging);
  ChangeTagAction->setEnabled(tagging);
  SetEnabled({PrevNodeItem, PrevNodeItem2, MoveUpItem, MoveUpItem2}, anyActive && n > 0);
  SetEnabled({NextNodeItem, nextNodeItem2, MoveDownItem, MoveDownItem2}, anyActive && n < c - 1);
  SetEnabled({CutItem3, CopyItem3}, anyActive);
  if (group)
    for (auto& entries : TagEntries) entries[group->Tag() % TagCount]->setChecked(true);
}

void TPageTree::StructureChanging() {
  if (OperationDepth == 0) PageTree->setUpdatesEnabled(false);
}

void TPageTree::StructureChanged() {
  if (OperationDepth == 0) PageTree->setUpdatesEnabled(true);
}

// A new document or a load replaces every group: the old rows go at once now, the new ones
// come all together when the operation ends, instead of one by one per notification.
void TPageTree::DocumentOperationBegin() {
  const TDocumentOperation operation = FDocument->Operation();
  if (OperationDepth == 0) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (operation != opSave) PageTree->setUpdatesEnabled(false);
  }
  if ((operation == opNew || operation == opLoad) && !FReplacing) {
    ClearItems();
    FReplacing = true;
  }
  ++OperationDepth;
}

void TPageTree::DocumentOperationEnd() {
  if (--OperationDepth == 0) {
    if (FReplacing) {
      FReplacing = false;
      BuildItems();
      SelectActive();
    }
    if (FDocument->Operation() != opSave) PageTree->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
  }
}

void TPageTree::ClearItems() {
  TSuspend selecting(FSelecting);
  PageTree->Model()->Clear();
}

void TPageTree::BuildItems() {
  TSuspend selecting(FSelecting);
  TSuspend expanding(FExpandSuspended);
  TPageTreeModel* model = PageTree->Model();
  TZBDGroups& groups = FDocument->Groups();
  model->Build(groups, Images());
  // Right after the reset the view only notes these; it lays the rows out once, when shown.
  for (std::int32_t g = 0; g < groups.Count(); ++g)
    if (groups.Items(g)->Expanded()) PageTree->setExpanded(model->index(g, 0), true);
}

// The active item's row becomes the current one; it matches the active item already, so the
// selection-change reaction has nothing to do.
void TPageTree::SelectActive() {
  TSuspend selecting(FSelecting);
  SetCurrent(
      FDocument->ActivePageObject()    ? ItemAt(FDocument->ActiveGroup(), FDocument->ActivePage())
      : FDocument->ActiveGroupObject() ? PageTree->Model()->IndexOf(FDocument->ActiveGroupObject())
                                       : QModelIndex());
}

void TPageTree::RebuildTree() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  PageTree->setUpdatesEnabled(false);
  BuildItems();
  SelectActive();
  PageTree->setUpdatesEnabled(true);
  QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
// Tree events

void TPageTree::PageTreeChange(const QModelIndex& current) {
  if (FSelecting) return;
  std::int32_t group, page;
  ItemPosition(current, group, page);
  Guard([&] { FDocument->SetActive(group, page); });
}

// The user opened or closed a group's row; the group follows, and its announcement brings the
// matching folder picture.
void TPageTree::PageTreeExpanded(const QModelIndex& index) {
  if (TZBDGroup* group = UserToggledGroup(index)) group->SetExpanded(true);
}

void TPageTree::PageTreeCollapsed(const QModelIndex& index) {
  TZBDGroup* group = UserToggledGroup(index);
  if (!group) return;
  group->SetExpanded(false);
  // A page hidden by the closing cannot stay selected: its group takes the selection.
  if (PageTree->currentIndex().parent() == index) PageTree->setCurrentIndex(index);
}

TZBDGroup* TPageTree::UserToggledGroup(const QModelIndex& index) const {
  if (FExpandSuspended || TPageTreeModel::IsPage(index)) return nullptr;
  return PageTree->Model()->GroupAt(index);
}

void TPageTree::PageTreeEdited(const QModelIndex& index, const QString& text) {
  // The renames act on the active item, which must still be the edited one.
  TPageTreeModel* model = PageTree->Model();
  TZBDPage* page = model->PageAt(index);
  if (model->GroupAt(index) != FDocument->ActiveGroupObject() ||
      page != FDocument->ActivePageObject())
    return;
  // The same name again is no step to undo, and must not cost the redo list.
  std::string name = ToModelText(text);
  if (name != (page ? page->Name() : model->GroupAt(index)->Name()))
    Guard([&] {
      if (page)
        FDocument->RenamePage(name);
      else
        FDocument->RenameGroup(name);
    });
  if (FSettings && FSettings->GetBool("ChangeFocusOnEdit")) emit EditorFocusRequested();
}

void TPageTree::PageTreeClick() {
  if (FSettings && FSettings->GetBool("ChangeFocusOnClick")) emit EditorFocusRequested();
}

void TPageTree::PageTreeMouseDown(const QPoint& pos) {
  QModelIndex item = PageTree->indexAt(pos);
  if (!item.isValid() || pos.x() > PageTree->LabelRight(item)) {
    FContextMenu = ViewPopup;
    return;
  }
  PageTree->setCurrentIndex(item);
  FContextMenu = PageTreePopup;
}

// ---------------------------------------------------------------------------------------------
// Drag and drop inside the tree

void TPageTree::PageTreeStartDrag() {
  FDragItem = PageTree->currentIndex();
}

void TPageTree::PageTreeEndDrag() {
  FDragItem = QPersistentModelIndex();
  DragCopy = false;
}

bool TPageTree::PageTreeDragOver(QObject* source, const QModelIndex& target, bool ctrl) {
  DragCopy = ctrl;
  QModelIndex dragged = FDragItem;
  if (source != PageTree || !dragged.isValid()) return false;
  bool draggedIsGroup = !TPageTreeModel::IsPage(dragged);
  bool targetIsGroup = target.isValid() && !TPageTreeModel::IsPage(target);
  // A page over a closed group opens it, whether or not it is dropped there.
  if (!draggedIsGroup && targetIsGroup && !PageTree->isExpanded(target))
    if (TZBDGroup* group = PageTree->Model()->GroupAt(target)) group->SetExpanded(true);
  if (target == dragged) return false;
  if (draggedIsGroup) return !target.isValid() || targetIsGroup;
  return target.isValid();
}

void TPageTree::PageTreeDragDrop(QObject* source, const QModelIndex& target) {
  QModelIndex dragged = FDragItem;
  if (source != PageTree || !dragged.isValid() || dragged == target) return;
  TSuspend expanding(FExpandSuspended);
  bool copy = DragCopy;
  Guard([&] {
    if (!TPageTreeModel::IsPage(dragged)) {
      if (TPageTreeModel::IsPage(target)) return;
      FDocument->DragGroup(target.isValid() ? target.row() : FDocument->Groups().Count() - 1, copy);
    } else if (target.isValid()) {
      std::int32_t group, page;
      ItemPosition(target, group, page);
      FDocument->DragPage(group, page, copy);
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Commands

void TPageTree::TreeAddGroup() {
  PageTree->CommitEdit();
  Guard([&] {
    FDocument->NewGroup();
    QModelIndex item = PageTree->Model()->IndexOf(FDocument->ActiveGroupObject());
    if (item.isValid()) PageTree->edit(item);
  });
}

void TPageTree::TreeAddItem() {
  PageTree->CommitEdit();
  if (FDocument->ActiveGroup() < 0) return;
  Guard([&] {
    FDocument->NewPage();
    QModelIndex item = PageTree->Model()->IndexOf(FDocument->ActivePageObject());
    if (item.isValid()) PageTree->edit(item);
  });
}

void TPageTree::TreeRename() {
  PageTree->CommitEdit();
  QModelIndex item = PageTree->currentIndex();
  if (item.isValid()) PageTree->edit(item);
}

void TPageTree::TreeDelete() {
  QModelIndex item = PageTree->currentIndex();
  if (!item.isValid()) return;
  Guard([&] {
    if (TPageTreeModel::IsPage(item))
      FDocument->DeletePage();
    else
      FDocument->DeleteGroup();
  });
}

void TPageTree::TreeMoveUp() {
  QModelIndex item = PageTree->currentIndex();
  if (!item.isValid()) return;
  bool page = TPageTreeModel::IsPage(item);
  Guard([&] {
    if (page && FDocument->ActivePage() > 0)
      FDocument->MovePageUp();
    else if (!page && FDocument->ActiveGroup() > 0)
      FDocument->MoveGroupUp();
  });
}

void TPageTree::TreeMoveDown() {
  QModelIndex item = PageTree->currentIndex();
  TZBDGroup* group = FDocument->ActiveGroupObject();
  if (!item.isValid() || !group) return;
  bool page = TPageTreeModel::IsPage(item);
  Guard([&] {
    if (page && FDocument->ActivePage() < group->Pages().Count() - 1)
      FDocument->MovePageDown();
    else if (!page && FDocument->ActiveGroup() < FDocument->Groups().Count() - 1)
      FDocument->MoveGroupDown();
  });
}

// Previous and next go by position in the model, where every group is followed by all of its
// pages whether or not it is open.
void TPageTree::TreePrevNode() {
  std::int32_t g, p;
  ItemPosition(PageTree->currentIndex(), g, p);
  if (g < 0) return;
  if (p >= 0) {
    --p;
  } else if (g > 0) {
    --g;
    p = FDocument->Groups().Items(g)->Pages().Count() - 1;
  } else {
    return;
  }
  PageTree->setCurrentIndex(ItemAt(g, p));
}

void TPageTree::TreeNextNode() {
  std::int32_t g, p;
  ItemPosition(PageTree->currentIndex(), g, p);
  if (g < 0) return;
  if (p + 1 < FDocument->Groups().Items(g)->Pages().Count()) {
    ++p;
  } else if (g + 1 < FDocument->Groups().Count()) {
    ++g;
    p = -1;
  } else {
    return;
  }
  PageTree->setCurrentIndex(ItemAt(g, p));
}

void TPageTree::TreeSetTag(int entry) {
  if (FDocument->ActiveGroup() < 0 || FDocument->ActivePage() != -1) return;
  Guard([&] { FDocument->TagGroup(static_cast<std::uint8_t>(entry)); });
}

void TPageTree::TreeChangeTag() {
  TZBDGroup* group = FDocument->ActiveGroupObject();
  if (!group || FDocument->ActivePage() != -1) return;
  Guard([&] { FDocument->TagGroup(static_cast<std::uint8_t>((group->Tag() + 1) % TagCount)); });
}

void TPageTree::TreeCut() {
  if (FDocument->ActiveGroup() < 0) return;
  Guard([&] {
    if (FDocument->ActivePage() >= 0)
      FDocument->CutPage();
    else
      FDocument->CutGroup();
  });
}

void TPageTree::TreeCopy() {
  if (FDocument->ActiveGroup() < 0) return;
  Guard([&] {
    if (FDocument->ActivePage() >= 0)
      FDocument->CopyPage();
    else
      FDocument->CopyGroup();
  });
}

// The page wins when the clipboard offers both.
void TPageTree::TreePaste() {
  IClipboard* clipboard = FDocument->Services().Clipboard;
  Guard([&] {
    if (clipboard->HasFormat(PageClipboardFormat))
      FDocument->PastePage();
    else if (clipboard->HasFormat(GroupClipboardFormat))
      FDocument->PasteGroup();
  });
}
