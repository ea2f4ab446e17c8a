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

#include "TreeImages.h"
#include "core/AppDocument.h"
#include "core/ExtendedMemoryStream.h"
#include "core/Services.h"
#include "platform/QtText.h"

namespace {
constexpr int ImageRole = Qt::UserRole + 1;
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

// One row of the tree. Its label, picture and the mark of a group whose pages have no items yet
// live in plain fields instead of the base class's list of variants, which costs several
// allocations per item: a large notebook has 200,000 items, made and freed on every open.
class TTreeItem : public QTreeWidgetItem {
 public:
  TTreeItem(QString label, int image, const QList<QIcon>& images)
      : FLabel(std::move(label)), FImage(image), FImages(&images) {}

  QVariant data(int column, int role) const override {
    if (column == 0) {
      switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
          return FLabel;
        case Qt::DecorationRole:
          return FImages->value(FImage);
        case ImageRole:
          return FImage;
        default:
          break;
      }
    }
    return QTreeWidgetItem::data(column, role);
  }

  void setData(int column, int role, const QVariant& value) override {
    if (column != 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
      return QTreeWidgetItem::setData(column, role, value);
    QString label = value.toString();
    if (label == FLabel) return;
    FLabel = std::move(label);
    emitDataChanged();
  }

  void SetImage(int image, const QList<QIcon>& images) {
    if (image == FImage && &images == FImages) return;
    FImage = image;
    FImages = &images;
    emitDataChanged();
  }

  bool Unpopulated() const { return FUnpopulated; }
  void SetUnpopulated(bool unpopulated) {
    FUnpopulated = unpopulated;
    setChildIndicatorPolicy(unpopulated ? ShowIndicator : DontShowIndicatorWhenChildless);
  }

  // The same row without children.
  TTreeItem* Copy() const {
    auto* item = new TTreeItem(FLabel, FImage, *FImages);
    item->setFlags(flags());
    item->SetUnpopulated(FUnpopulated);
    return item;
  }

 private:
  QString FLabel;
  int FImage;
  const QList<QIcon>* FImages;
  bool FUnpopulated = false;
};

// Every item of the tree is made here, as a TTreeItem.
TTreeItem* AsTreeItem(QTreeWidgetItem* item) {
  return static_cast<TTreeItem*>(item);
}
const TTreeItem* AsTreeItem(const QTreeWidgetItem* item) {
  return static_cast<const TTreeItem*>(item);
}

// The in-place editor hands the new label to the window instead of writing it into the item:
// the item is relabelled only when the model announces the new name.
class TLabelDelegate : public QStyledItemDelegate {
 public:
  TLabelDelegate(TPageTreeWidget* tree, TPageTree* owner)
      : QStyledItemDelegate(tree), FTree(tree), FOwner(owner) {}
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    QTreeWidgetItem* item = FTree->ItemFromIndex(index);
    if (line && item) FOwner->PageTreeEdited(item, line->text());
  }

 private:
  TPageTreeWidget* FTree;
  TPageTree* FOwner;
};
}  // namespace

int ItemImage(const QTreeWidgetItem* item) {
  return item ? item->data(0, ImageRole).toInt() : -1;
}

// ---------------------------------------------------------------------------------------------
// The tree control

TPageTreeWidget::TPageTreeWidget(TPageTree* owner, QWidget* parent)
    : QTreeWidget(parent), FOwner(owner) {
  setObjectName("PageTree");
  setHeaderHidden(true);
  setColumnCount(1);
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

int TPageTreeWidget::LabelLeft(QTreeWidgetItem* item) const {
  return visualItemRect(item).left();
}

int TPageTreeWidget::LabelRight(QTreeWidgetItem* item) const {
  QRect rect = visualItemRect(item);
  // Picture, the gaps around it and the text.
  return rect.left() + iconSize().width() + 8 + fontMetrics().horizontalAdvance(item->text(0));
}

void TPageTreeWidget::mousePressEvent(QMouseEvent* event) {
  QPoint pos = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(pos);
  FOwner->PageTreeMouseDown(pos);
  // Empty space, or right of a label: nothing to select there.
  FPressPassedOn = item && pos.x() <= LabelRight(item);
  if (!FPressPassedOn) return;
  QTreeWidget::mousePressEvent(event);
}

// A click is the left button's, anywhere in the tree, as on an item so on the empty space.
void TPageTreeWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (FPressPassedOn) QTreeWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()))
    FOwner->PageTreeClick();
}

void TPageTreeWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && !IsEditing()) {
    FOwner->TreeDelete();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void TPageTreeWidget::startDrag(Qt::DropActions) {
  QTreeWidgetItem* item = currentItem();
  if (!item) return;
  FOwner->PageTreeStartDrag();
  auto* drag = new QDrag(this);
  auto* mime = new QMimeData;
  mime->setData(TreeDragFormat, QByteArray());
  drag->setMimeData(mime);
  drag->setPixmap(item->icon(0).pixmap(16, 16));
  drag->setDragCursor(FOwner->DragCopyCursor(), Qt::CopyAction);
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
  if (FOwner->PageTreeDragOver(event->source(), itemAt(pos), ctrl)) {
    event->setDropAction(ctrl ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void TPageTreeWidget::dropEvent(QDropEvent* event) {
  QPoint pos = event->position().toPoint();
  QTreeWidgetItem* target = itemAt(pos);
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
      FLowImages(MakeTreeImages(true)),
      FDragCopyCursor(MakeDragCopyCursorPixmap()) {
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
  connect(PageTree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { PageTreeChange(current); });
  connect(PageTree, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { PageTreeExpanded(item); });
  connect(PageTree, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* item) { PageTreeCollapsed(item); });
  connect(PageTree, &QTreeWidget::itemDoubleClicked, this, [this] { TreeRename(); });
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
  action->setToolTip(hint.section('|', 0, 0));
  action->setStatusTip(hint.section('|', 1));
  action->setShortcut(shortcut);
  if (!shortcut.isEmpty()) action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
  menu->addAction(action);
  return action;
}

QMenu* TPageTree::AddTagMenu(int which, const QString& caption, QMenu* parent) {
  static const char* const captions[TagCount] = {"&Žlutá", "&Červená", "&Zelená",
                                                 "&Modrá", "&Fialová", "&Tyrkisová"};
  static const char* const hints[TagCount] = {
      "Žlutá|Změní barvu skupiny na žlutou.",     "Červená|Změní barvu skupiny na červenou.",
      "Zelená|Změní barvu skupiny na zelenou.",   "Modrá|Změní barvu skupiny na modrou.",
      "Fialová|Změní barvu skupiny na fialovou.", "Tyrkisová|Změní barvu skupiny na tyrkisovou."};
  auto* menu = parent ? parent->addMenu(caption) : new QMenu(caption);
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  for (int tag = 0; tag < TagCount; ++tag) {
    QString hint = QString::fromUtf8(hints[tag]);
    auto* action = new QAction(QString::fromUtf8(captions[tag]), menu);
    action->setToolTip(hint.section('|', 0, 0));
    action->setStatusTip(hint.section('|', 1));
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
// Items

const QList<QIcon>& TPageTree::Images() const {
  return LowIcons() ? FLowImages : FHighImages;
}

void TPageTree::SetImage(QTreeWidgetItem* item, int image, const QList<QIcon>& images) {
  AsTreeItem(item)->SetImage(image, images);
}

QTreeWidgetItem* TPageTree::NewItem(const std::string& name, int image,
                                    const QList<QIcon>& images) {
  auto* item = new TTreeItem(ToQString(name), image, images);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable |
                 Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
  return item;
}

bool TPageTree::Populated(const QTreeWidgetItem* groupItem) {
  return groupItem && !AsTreeItem(groupItem)->Unpopulated();
}

QTreeWidgetItem* TPageTree::MakeGroupItem(TZBDGroup* group, const QList<QIcon>& images) {
  QTreeWidgetItem* item =
      NewItem(group->Name(), 2 * group->Tag() + (group->Expanded() ? 1 : 0), images);
  if (group->Pages().Count() > 0) AsTreeItem(item)->SetUnpopulated(true);
  return item;
}

void TPageTree::PopulateGroup(TZBDGroup* group) {
  QTreeWidgetItem* item = ItemOf(group->Node());
  if (!item || Populated(item)) return;
  TSuspend selecting(FSelecting);
  const QList<QIcon>& images = Images();
  TZBDPages& pages = group->Pages();
  QList<QTreeWidgetItem*> children;
  children.reserve(pages.Count());
  for (std::int32_t p = 0; p < pages.Count(); ++p) {
    QTreeWidgetItem* child = NewItem(pages.Items(p)->Name(), PageImageIndex, images);
    pages.Items(p)->SetNode(child);
    children << child;
  }
  AsTreeItem(item)->SetUnpopulated(false);
  item->insertChildren(0, children);
}

QTreeWidgetItem* TPageTree::ItemAt(std::int32_t g, std::int32_t p) {
  TZBDGroup* group = FDocument->Groups().Items(g);
  if (p < 0) return ItemOf(group->Node());
  PopulateGroup(group);
  return ItemOf(group->Pages().Items(p)->Node());
}

void TPageTree::ItemPosition(const QTreeWidgetItem* item, std::int32_t& group, std::int32_t& page) {
  group = page = -1;
  if (!item) return;
  if (QTreeWidgetItem* parent = item->parent()) {
    group = parent->treeWidget()->indexOfTopLevelItem(parent);
    page = parent->indexOfChild(const_cast<QTreeWidgetItem*>(item));
  } else {
    group = item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
  }
}

QList<QTreeWidgetItem*> TPageTree::AllItems() const {
  QList<QTreeWidgetItem*> items;
  for (int g = 0; g < PageTree->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = PageTree->topLevelItem(g);
    items << group;
    for (int p = 0; p < group->childCount(); ++p) items << group->child(p);
  }
  return items;
}

// The group's item opens or closes to match Expanded and shows the matching folder.
void TPageTree::ApplyGroupLook(TZBDGroup* group) {
  QTreeWidgetItem* item = ItemOf(group->Node());
  if (!item) return;
  if (group->Expanded()) PopulateGroup(group);
  item->setExpanded(group->Expanded());
  SetImage(item, 2 * group->Tag() + (group->Expanded() ? 1 : 0));
}

void TPageTree::GroupInserted(TZBDGroups* groups, std::int32_t index) {
  if (FReplacing) return;
  TZBDGroup* group = groups->Items(index);
  TSuspend selecting(FSelecting);
  QTreeWidgetItem* item = MakeGroupItem(group, Images());
  if (index == groups->Count() - 1) {
    PageTree->addTopLevelItem(item);
  } else {
    QTreeWidgetItem* next = ItemOf(groups->Items(index + 1)->Node());
    PageTree->insertTopLevelItem(next ? PageTree->indexOfTopLevelItem(next) : index, item);
  }
  group->SetNode(item);
  ApplyGroupLook(group);
}

void TPageTree::PageInserted(TZBDPages* pages, std::int32_t index) {
  TZBDGroup* group = pages->Group();
  QTreeWidgetItem* parent = ItemOf(group->Node());
  TZBDPage* page = pages->Items(index);
  if (FReplacing || !parent) return;
  // A group whose pages are not shown yet already offers its expand arrow.
  if (!Populated(parent)) return;
  TSuspend selecting(FSelecting);
  QTreeWidgetItem* item = NewItem(page->Name(), PageImageIndex, Images());
  if (index == pages->Count() - 1) {
    parent->addChild(item);
  } else {
    QTreeWidgetItem* next = ItemOf(pages->Items(index + 1)->Node());
    parent->insertChild(next ? parent->indexOfChild(next) : index, item);
  }
  page->SetNode(item);
  // The group may just have received its first child.
  ApplyGroupLook(group);
}

// A new item in front of Y (at the end when Y is null) takes X's place: label, picture,
// children and open state; X goes.
void TPageTree::MoveTreeItem(QTreeWidgetItem* x, QTreeWidgetItem* y) {
  TSuspend expanding(FExpandSuspended);
  TSuspend selecting(FSelecting);
  QTreeWidgetItem* moved = AsTreeItem(x)->Copy();
  for (int i = 0; i < x->childCount(); ++i) moved->addChild(AsTreeItem(x->child(i))->Copy());
  QTreeWidgetItem* parent = x->parent();
  if (parent) {
    parent->insertChild(y ? parent->indexOfChild(y) : parent->childCount(), moved);
  } else {
    PageTree->insertTopLevelItem(
        y ? PageTree->indexOfTopLevelItem(y) : PageTree->topLevelItemCount(), moved);
  }
  moved->setExpanded(x->isExpanded());
  delete x;
}

void TPageTree::GroupsExchanging(TZBDGroups* groups, std::int32_t index1, std::int32_t index2) {
  TZBDGroup* first = groups->Items(index1);
  TZBDGroup* second = groups->Items(index2);
  QTreeWidgetItem* x = ItemOf(second->Node());
  QTreeWidgetItem* y = ItemOf(first->Node());
  if (!x || !y) return;
  auto relink = [this](TZBDGroup* group, int position) {
    QTreeWidgetItem* item = PageTree->topLevelItem(position);
    group->SetNode(item);
    for (int p = 0; p < group->Pages().Count() && p < item->childCount(); ++p)
      group->Pages().Items(p)->SetNode(item->child(p));
  };
  int before = PageTree->indexOfTopLevelItem(y);
  MoveTreeItem(x, y);
  relink(second, before);
  // Not neighbours: the first item also goes to the second one's old place.
  if (index2 != index1 + 1) {
    QTreeWidgetItem* first_item = ItemOf(first->Node());
    QTreeWidgetItem* after =
        index2 + 1 < groups->Count() ? PageTree->topLevelItem(index2 + 1) : nullptr;
    MoveTreeItem(first_item, after);
    relink(first, index2);
  }
}

void TPageTree::PagesExchanging(TZBDPages* pages, std::int32_t index1, std::int32_t index2) {
  TZBDPage* first = pages->Items(index1);
  TZBDPage* second = pages->Items(index2);
  QTreeWidgetItem* x = ItemOf(second->Node());
  QTreeWidgetItem* y = ItemOf(first->Node());
  if (!x || !y || !y->parent()) return;
  QTreeWidgetItem* parent = y->parent();
  int before = parent->indexOfChild(y);
  MoveTreeItem(x, y);
  second->SetNode(parent->child(before));
  if (index2 != index1 + 1) {
    QTreeWidgetItem* after =
        index2 + 1 < parent->childCount() ? parent->child(index2 + 1) : nullptr;
    MoveTreeItem(ItemOf(first->Node()), after);
    first->SetNode(parent->child(index2));
  }
}

void TPageTree::GroupDeleting(TZBDGroups* groups, std::int32_t index) {
  TZBDGroup* group = groups->Items(index);
  TSuspend selecting(FSelecting);
  delete ItemOf(group->Node());
  group->SetNode(nullptr);
}

void TPageTree::PageDeleting(TZBDPages* pages, std::int32_t index) {
  TZBDPage* page = pages->Items(index);
  TSuspend selecting(FSelecting);
  delete ItemOf(page->Node());
  page->SetNode(nullptr);
  // The last page of a group never shown open: no arrow is left to offer.
  QTreeWidgetItem* parent = ItemOf(pages->Group()->Node());
  if (parent && !Populated(parent) && pages->Count() == 1)
    AsTreeItem(parent)->SetUnpopulated(false);
}

void TPageTree::SetItemLabel(void* node, const std::string& name) {
  if (QTreeWidgetItem* item = ItemOf(node)) item->setText(0, ToQString(name));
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

void TPageTree::ActiveChanged() {
  TZBDGroup* group = FDocument->ActiveGroupObject();
  TZBDPage* page = FDocument->ActivePageObject();
  {
    TSuspend selecting(FSelecting);
    QTreeWidgetItem* item = page    ? ItemAt(FDocument->ActiveGroup(), FDocument->ActivePage())
                            : group ? ItemOf(group->Node())
                                    : nullptr;
    // Showing a page opens its group, as the user would see it.
    if (page && group && !group->Expanded() && item) group->SetExpanded(true);
    PageTree->setCurrentItem(item);
    if (!item) PageTree->clearSelection();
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

// A new document or a load replaces every group: the old items go at once now, the new ones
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
  TZBDGroups& groups = FDocument->Groups();
  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    TZBDGroup* group = groups.Items(g);
    group->SetNode(nullptr);
    for (std::int32_t p = 0; p < group->Pages().Count(); ++p)
      group->Pages().Items(p)->SetNode(nullptr);
  }
  PageTree->clear();
}

void TPageTree::BuildItems() {
  TSuspend selecting(FSelecting);
  TSuspend expanding(FExpandSuspended);
  ClearItems();
  const QList<QIcon>& images = Images();
  TZBDGroups& groups = FDocument->Groups();
  QList<QTreeWidgetItem*> items;
  items.reserve(groups.Count());
  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    TZBDGroup* group = groups.Items(g);
    QTreeWidgetItem* item = MakeGroupItem(group, images);
    group->SetNode(item);
    // Still outside the tree, where adding children costs no notifications.
    if (group->Expanded()) PopulateGroup(group);
    items << item;
  }
  PageTree->addTopLevelItems(items);
  for (std::int32_t g = 0; g < groups.Count(); ++g)
    if (groups.Items(g)->Expanded()) items[g]->setExpanded(true);
}

// The active item's item becomes the selected one; it matches the active item already, so the
// selection-change reaction has nothing to do.
void TPageTree::SelectActive() {
  TSuspend selecting(FSelecting);
  QTreeWidgetItem* active =
      FDocument->ActivePageObject()    ? ItemAt(FDocument->ActiveGroup(), FDocument->ActivePage())
      : FDocument->ActiveGroupObject() ? ItemOf(FDocument->ActiveGroupObject()->Node())
                                       : nullptr;
  PageTree->setCurrentItem(active);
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

void TPageTree::PageTreeChange(QTreeWidgetItem* current) {
  if (FSelecting) return;
  std::int32_t group, page;
  ItemPosition(current, group, page);
  Guard([&] { FDocument->SetActive(group, page); });
}

void TPageTree::PageTreeExpanded(QTreeWidgetItem* item) {
  if (FExpandSuspended || item->parent()) return;
  std::int32_t g = PageTree->indexOfTopLevelItem(item);
  if (g < 0 || g >= FDocument->Groups().Count()) return;
  TZBDGroup* group = FDocument->Groups().Items(g);
  PopulateGroup(group);
  group->SetExpanded(true);
  SetImage(item, 2 * group->Tag() + 1);
}

void TPageTree::PageTreeCollapsed(QTreeWidgetItem* item) {
  if (FExpandSuspended || item->parent()) return;
  std::int32_t g = PageTree->indexOfTopLevelItem(item);
  if (g < 0 || g >= FDocument->Groups().Count()) return;
  TZBDGroup* group = FDocument->Groups().Items(g);
  group->SetExpanded(false);
  SetImage(item, 2 * group->Tag());
}

void TPageTree::PageTreeEdited(QTreeWidgetItem* item, const QString& text) {
  Guard([&] {
    if (item->parent())
      FDocument->RenamePage(ToModelText(text));
    else
      FDocument->RenameGroup(ToModelText(text));
  });
  if (FSettings && FSettings->GetBool("ChangeFocusOnEdit")) emit EditorFocusRequested();
}

void TPageTree::PageTreeClick() {
  if (FSettings && FSettings->GetBool("ChangeFocusOnClick")) emit EditorFocusRequested();
}

void TPageTree::PageTreeMouseDown(const QPoint& pos) {
  QTreeWidgetItem* item = PageTree->itemAt(pos);
  if (!item || pos.x() > PageTree->LabelRight(item)) {
    FContextMenu = ViewPopup;
    return;
  }
  PageTree->setCurrentItem(item);
  FContextMenu = PageTreePopup;
}

// ---------------------------------------------------------------------------------------------
// Drag and drop inside the tree

void TPageTree::PageTreeStartDrag() {
  FDragItem = PageTree->currentItem();
}

void TPageTree::PageTreeEndDrag() {
  FDragItem = nullptr;
  DragCopy = false;
}

bool TPageTree::PageTreeDragOver(QObject* source, QTreeWidgetItem* target, bool ctrl) {
  DragCopy = ctrl;
  QTreeWidgetItem* dragged = FDragItem;
  if (source != PageTree || !dragged) return false;
  bool draggedIsGroup = dragged->parent() == nullptr;
  // A page over a closed group opens it, whether or not it is dropped there.
  if (!draggedIsGroup && target && !target->parent() && !target->isExpanded()) {
    std::int32_t g = PageTree->indexOfTopLevelItem(target);
    if (g >= 0 && g < FDocument->Groups().Count()) FDocument->Groups().Items(g)->SetExpanded(true);
  }
  if (target == dragged) return false;
  if (draggedIsGroup) return !target || !target->parent();
  return target != nullptr;
}

void TPageTree::PageTreeDragDrop(QObject* source, QTreeWidgetItem* target) {
  QTreeWidgetItem* dragged = FDragItem;
  if (source != PageTree || !dragged || dragged == target) return;
  TSuspend expanding(FExpandSuspended);
  bool copy = DragCopy;
  Guard([&] {
    if (!dragged->parent()) {
      std::int32_t to =
          target ? PageTree->indexOfTopLevelItem(target) : FDocument->Groups().Count() - 1;
      if (target && target->parent()) return;
      FDocument->DragGroup(to, copy);
    } else if (target) {
      std::int32_t group, page;
      ItemPosition(target, group, page);
      FDocument->DragPage(group, page, copy);
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Commands

void TPageTree::TreeAddGroup() {
  Guard([&] {
    FDocument->NewGroup();
    if (TZBDGroup* group = FDocument->ActiveGroupObject())
      if (QTreeWidgetItem* item = ItemOf(group->Node())) PageTree->editItem(item);
  });
}

void TPageTree::TreeAddItem() {
  if (FDocument->ActiveGroup() < 0) return;
  Guard([&] {
    FDocument->NewPage();
    if (TZBDPage* page = FDocument->ActivePageObject())
      if (QTreeWidgetItem* item = ItemOf(page->Node())) PageTree->editItem(item);
  });
}

void TPageTree::TreeRename() {
  if (QTreeWidgetItem* item = PageTree->currentItem()) PageTree->editItem(item);
}

void TPageTree::TreeDelete() {
  QTreeWidgetItem* item = PageTree->currentItem();
  if (!item) return;
  Guard([&] {
    if (item->parent())
      FDocument->DeletePage();
    else
      FDocument->DeleteGroup();
  });
}

void TPageTree::TreeMoveUp() {
  QTreeWidgetItem* item = PageTree->currentItem();
  if (!item) return;
  Guard([&] {
    if (item->parent() && FDocument->ActivePage() > 0)
      FDocument->MovePageUp();
    else if (!item->parent() && FDocument->ActiveGroup() > 0)
      FDocument->MoveGroupUp();
  });
}

void TPageTree::TreeMoveDown() {
  QTreeWidgetItem* item = PageTree->currentItem();
  TZBDGroup* group = FDocument->ActiveGroupObject();
  if (!item || !group) return;
  Guard([&] {
    if (item->parent() && FDocument->ActivePage() < group->Pages().Count() - 1)
      FDocument->MovePageDown();
    else if (!item->parent() && FDocument->ActiveGroup() < FDocument->Groups().Count() - 1)
      FDocument->MoveGroupDown();
  });
}

// Previous and next go by position in the model, where every group is followed by all of its
// pages whether or not their items exist yet.
void TPageTree::TreePrevNode() {
  std::int32_t g, p;
  ItemPosition(PageTree->currentItem(), g, p);
  if (g < 0) return;
  if (p >= 0) {
    --p;
  } else if (g > 0) {
    --g;
    p = FDocument->Groups().Items(g)->Pages().Count() - 1;
  } else {
    return;
  }
  PageTree->setCurrentItem(ItemAt(g, p));
}

void TPageTree::TreeNextNode() {
  std::int32_t g, p;
  ItemPosition(PageTree->currentItem(), g, p);
  if (g < 0) return;
  if (p + 1 < FDocument->Groups().Items(g)->Pages().Count()) {
    ++p;
  } else if (g + 1 < FDocument->Groups().Count()) {
    ++g;
    p = -1;
  } else {
    return;
  }
  PageTree->setCurrentItem(ItemAt(g, p));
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
