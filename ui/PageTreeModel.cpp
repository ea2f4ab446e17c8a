/*
 * Serves the page tree as a two-level Qt item model: top rows are groups, their children are that
 * group's pages, and each group's row is a TGroupRow kept in FGroups. A group's index carries a
 * null pointer and a page's index carries its group's TGroupRow, so IsPage, parent and RowOf
 * decide everything from that pointer. Build and Clear replace all rows in one reset, while the
 * Insert, Remove and Move methods change one row between the matching begin and end notifications.
 * MakeRow and Unlink set and clear each group's and page's node link, which IndexOf follows back
 * from a document object to its row.
 */
#include "PageTreeModel.h"

#include <algorithm>

#include "core/ZBDocumentObjects.h"
#include "platform/QtText.h"
#include "widgets/TreeImages.h"

// A page's index carries its group's row; a group's carries nothing.

TPageTreeModel::TPageTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TPageTreeModel::~TPageTreeModel() = default;

// A page's parent must be a group's row in range; a page's row as parent yields an invalid index,
// because pages have no children.
QModelIndex TPageTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  if (!parent.isValid()) return row < GroupCount() ? createIndex(row, 0, nullptr) : QModelIndex();
  if (IsPage(parent) || parent.row() >= GroupCount()) return {};
  TGroupRow* group = FGroups[parent.row()].get();
  return row < static_cast<int>(group->Pages.size()) ? createIndex(row, 0, group) : QModelIndex();
}

// The group's index is rebuilt from its TGroupRow's stored Row, so that field must match its place
// in FGroups.
QModelIndex TPageTreeModel::parent(const QModelIndex& child) const {
  if (!IsPage(child)) return {};
  return GroupIndex(static_cast<TGroupRow*>(child.internalPointer()));
}

int TPageTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return GroupCount();
  if (IsPage(parent) || parent.column() != 0) return 0;
  TGroupRow* row = GroupRow(parent.row());
  return row ? static_cast<int>(row->Pages.size()) : 0;
}

int TPageTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

bool TPageTreeModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

// Display and Edit both give the name. Decoration looks up the current image list by the page's
// fixed PageImageIndex or the group's Image, and ImageRole gives that number itself.
QVariant TPageTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  TGroupRow* row = RowOf(index);
  if (!row) return {};
  bool page = IsPage(index);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      if (!page) return ToQString(row->Group->Name());
      TZBDPage* item = PageAt(index);
      return item ? ToQString(item->Name()) : QVariant();
    }
    case Qt::DecorationRole:
      return FImages ? FImages->value(page ? PageImageIndex : row->Image) : QVariant();
    case ImageRole:
      return page ? PageImageIndex : row->Image;
    default:
      return {};
  }
}

Qt::ItemFlags TPageTreeModel::flags(const QModelIndex& index) const {
  // The empty space below the rows accepts drops only, so something can be dropped past the last
  // group.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
         Qt::ItemIsDropEnabled;
}

Qt::DropActions TPageTreeModel::supportedDropActions() const {
  return Qt::MoveAction | Qt::CopyAction;
}

// ---------------------------------------------------------------------------------------------
// Rows

std::unique_ptr<TPageTreeModel::TGroupRow> TPageTreeModel::MakeRow(TZBDGroup* group, int image) {
  // Every page and the group itself get this row as their node, so IndexOf can find them. Row
  // stays for the caller to set, through Build or Renumber.
  auto row = std::make_unique<TGroupRow>();
  row->Group = group;
  row->Image = image;
  TZBDPages& pages = group->Pages();
  row->Pages.reserve(static_cast<std::size_t>(pages.Count()));
  for (std::int32_t p = 0; p < pages.Count(); ++p) {
    TZBDPage* page = pages.Items(p);
    page->SetNode(row.get());
    row->Pages.push_back(page);
  }
  group->SetNode(row.get());
  return row;
}

// Clears the links before the row is destroyed, so no group or page keeps pointing at a freed row.
void TPageTreeModel::Unlink(const TGroupRow& row) {
  row.Group->SetNode(nullptr);
  for (TZBDPage* page : row.Pages) page->SetNode(nullptr);
}

// Rows in front of from keep their places, so only the rest are rewritten.
void TPageTreeModel::Renumber(int from) {
  for (int r = from; r < GroupCount(); ++r) FGroups[r]->Row = r;
}

void TPageTreeModel::Build(TZBDGroups& groups, const QList<QIcon>& images) {
  beginResetModel();
  FImages = &images;
  FGroups.clear();
  FGroups.reserve(static_cast<std::size_t>(groups.Count()));
  for (std::int32_t g = 0; g < groups.Count(); ++g) {
    TZBDGroup* group = groups.Items(g);
    // The picture is 2 * tag, plus 1 when the group is open: tag 2 gives 5 open and 4 closed.
    FGroups.push_back(MakeRow(group, 2 * group->Tag() + (group->Expanded() ? 1 : 0)));
    FGroups.back()->Row = g;
  }
  endResetModel();
}

void TPageTreeModel::Clear() {
  beginResetModel();
  for (const auto& row : FGroups) Unlink(*row);
  FGroups.clear();
  endResetModel();
}

void TPageTreeModel::InsertGroup(int row, TZBDGroup* group, int image) {
  // An out-of-range row is clamped: a negative one inserts first, and one past the end appends.
  row = std::clamp(row, 0, GroupCount());
  beginInsertRows({}, row, row);
  FGroups.insert(FGroups.begin() + row, MakeRow(group, image));
  // Every group after the insertion point moved down by one, so their Row values are stale until
  // renumbered.
  Renumber(row);
  endInsertRows();
}

void TPageTreeModel::InsertPage(TGroupRow* parent, int row, TZBDPage* page) {
  row = std::clamp(row, 0, static_cast<int>(parent->Pages.size()));
  beginInsertRows(GroupIndex(parent), row, row);
  parent->Pages.insert(parent->Pages.begin() + row, page);
  page->SetNode(parent);
  endInsertRows();
}

void TPageTreeModel::RemoveGroup(int row) {
  TGroupRow* group = GroupRow(row);
  if (!group) return;
  beginRemoveRows({}, row, row);
  // Unlinking has to come before the erase, which destroys the TGroupRow the objects point at.
  Unlink(*group);
  FGroups.erase(FGroups.begin() + row);
  Renumber(row);
  endRemoveRows();
}

void TPageTreeModel::RemovePage(TGroupRow* parent, int row) {
  // A row out of range is ignored without any notification.
  if (row < 0 || row >= static_cast<int>(parent->Pages.size())) return;
  beginRemoveRows(GroupIndex(parent), row, row);
  parent->Pages[row]->SetNode(nullptr);
  parent->Pages.erase(parent->Pages.begin() + row);
  endRemoveRows();
}

namespace {
// Moves element from in front of before, the way the view's row move counts.
template <class T>
void MoveElement(std::vector<T>& items, int from, int before) {
  // With items A B C D, from 1 before 3 rotates positions 1 to 2 into A C B D, so B now stands in
  // front of D. From 3 before 1 rotates positions 1 to 3 into A D B C.
  if (before > from)
    std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + before);
  else
    std::rotate(items.begin() + before, items.begin() + from, items.begin() + from + 1);
}
}  // namespace

void TPageTreeModel::MoveGroup(int from, int before) {
  if (from < 0 || from >= GroupCount()) return;
  before = std::clamp(before, 0, GroupCount());
  // A move in front of itself or of its next row leaves the order as it is, so nothing is
  // announced.
  if (before == from || before == from + 1) return;
  beginMoveRows({}, from, from, {}, before);
  MoveElement(FGroups, from, before);
  // Only rows between the two positions change places, and none in front of the smaller one.
  Renumber(std::min(from, before));
  endMoveRows();
}

void TPageTreeModel::MovePage(TGroupRow* parent, int from, int before) {
  int count = static_cast<int>(parent->Pages.size());
  if (from < 0 || from >= count) return;
  before = std::clamp(before, 0, count);
  if (before == from || before == from + 1) return;
  QModelIndex group = GroupIndex(parent);
  beginMoveRows(group, from, from, group, before);
  MoveElement(parent->Pages, from, before);
  endMoveRows();
}

void TPageTreeModel::SetImage(TGroupRow* row, int image) {
  // Notifies only on a real change of the picture number.
  if (!row || row->Image == image) return;
  row->Image = image;
  QModelIndex index = GroupIndex(row);
  emit dataChanged(index, index, {Qt::DecorationRole, ImageRole});
}

void TPageTreeModel::SetImages(const QList<QIcon>& images) {
  // Only the list's address is kept, so the list has to outlive its use here; passing the same
  // list again does nothing.
  if (FImages == &images) return;
  FImages = &images;
  if (GroupCount() == 0) return;
  emit dataChanged(index(0, 0), index(GroupCount() - 1, 0), {Qt::DecorationRole});
  // A change range must lie within one parent, so each group's pages get their own notification.
  for (const auto& row : FGroups)
    if (!row->Pages.empty())
      emit dataChanged(PageIndex(row.get(), 0),
                       PageIndex(row.get(), static_cast<int>(row->Pages.size()) - 1),
                       {Qt::DecorationRole});
}

void TPageTreeModel::LabelChanged(const QModelIndex& index) {
  if (index.isValid()) emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
}

// ---------------------------------------------------------------------------------------------
// Lookups

TPageTreeModel::TGroupRow* TPageTreeModel::GroupRow(int row) const {
  return row >= 0 && row < GroupCount() ? FGroups[row].get() : nullptr;
}

TPageTreeModel::TGroupRow* TPageTreeModel::RowOf(const QModelIndex& index) const {
  // An index from another model is rejected instead of having its pointer read as a TGroupRow.
  if (!index.isValid() || index.model() != this) return nullptr;
  if (IsPage(index)) return static_cast<TGroupRow*>(index.internalPointer());
  return GroupRow(index.row());
}

bool TPageTreeModel::IsPage(const QModelIndex& index) {
  return index.isValid() && index.internalPointer() != nullptr;
}

TZBDGroup* TPageTreeModel::GroupAt(const QModelIndex& index) const {
  TGroupRow* row = RowOf(index);
  return row ? row->Group : nullptr;
}

TZBDPage* TPageTreeModel::PageAt(const QModelIndex& index) const {
  if (!IsPage(index)) return nullptr;
  TGroupRow* row = RowOf(index);
  // The bounds check keeps an index to a row already removed from yielding a page past the end.
  return row && index.row() < static_cast<int>(row->Pages.size()) ? row->Pages[index.row()]
                                                                  : nullptr;
}

QModelIndex TPageTreeModel::GroupIndex(const TGroupRow* row) const {
  return row ? createIndex(row->Row, 0, nullptr) : QModelIndex();
}

QModelIndex TPageTreeModel::PageIndex(const TGroupRow* parent, int row) const {
  if (!parent || row < 0 || row >= static_cast<int>(parent->Pages.size())) return {};
  return createIndex(row, 0, const_cast<TGroupRow*>(parent));
}

QModelIndex TPageTreeModel::IndexOf(const TZBDGroup* group) const {
  return group ? GroupIndex(static_cast<const TGroupRow*>(group->Node())) : QModelIndex();
}

QModelIndex TPageTreeModel::IndexOf(const TZBDPage* page) const {
  auto* row = page ? static_cast<const TGroupRow*>(page->Node()) : nullptr;
  if (!row) return {};
  // The page's own position is right unless the tree has not heard of a change yet.
  int hint = page->Index();
  // Checks the page's own position first; only when that slot holds another page does it fall back
  // to a linear search of the group's pages.
  if (hint >= 0 && hint < static_cast<int>(row->Pages.size()) && row->Pages[hint] == page)
    return PageIndex(row, hint);
  auto found = std::find(row->Pages.begin(), row->Pages.end(), page);
  return found == row->Pages.end() ? QModelIndex()
                                   : PageIndex(row, static_cast<int>(found - row->Pages.begin()));
}
