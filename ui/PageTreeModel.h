// The rows of the page tree: the document's shape as the tree last heard of it (which groups,
// which pages under each, in which order, with which picture). The tree changes it only in
// answer to the model's notifications, so it stays whole while the document is between two
// states, and the view asks it for nothing the tree has not been told. Labels are read from the
// groups and pages themselves when a row is drawn; a rename is announced to the view.
//
// No object is made per row: a notebook of 200,000 pages costs one pointer per page here, and
// the view lays out only what is open.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <cstdint>
#include <memory>
#include <vector>

class TZBDGroup;
class TZBDGroups;
class TZBDPage;

// The picture of a row (an index into the image lists), as a data role.
constexpr int ImageRole = Qt::UserRole + 1;

class TPageTreeModel : public QAbstractItemModel {
 public:
  // A group's row and the rows of its pages. The group's and its pages' Node point here.
  struct TGroupRow {
    TZBDGroup* Group = nullptr;
    int Row = 0;
    int Image = 0;
    std::vector<TZBDPage*> Pages;
  };

  explicit TPageTreeModel(QObject* parent = nullptr);
  ~TPageTreeModel() override;

  // ---- Qt's model interface ----
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override;

  // ---- Rows ----
  // Every row afresh from the groups (one reset), with the pictures of images.
  void Build(TZBDGroups& groups, const QList<QIcon>& images);
  // Every row goes and every group and page it showed is unlinked.
  void Clear();
  // The group at row with all the pages it holds now.
  void InsertGroup(int row, TZBDGroup* group, int image);
  void InsertPage(TGroupRow* parent, int row, TZBDPage* page);
  void RemoveGroup(int row);
  void RemovePage(TGroupRow* parent, int row);
  // The row at from goes in front of the row at before (at the end when before is the count);
  // its pages, open state and selection go with it.
  void MoveGroup(int from, int before);
  void MovePage(TGroupRow* parent, int from, int before);
  void SetImage(TGroupRow* row, int image);
  // The pictures every row draws from; the rows are redrawn when they change.
  void SetImages(const QList<QIcon>& images);
  // The label of the row was changed in the document.
  void LabelChanged(const QModelIndex& index);

  // ---- Lookups ----
  int GroupCount() const { return static_cast<int>(FGroups.size()); }
  TGroupRow* GroupRow(int row) const;
  // The group's row of an index, whether it is the group's own or one of its pages'.
  TGroupRow* RowOf(const QModelIndex& index) const;
  static bool IsPage(const QModelIndex& index);
  TZBDGroup* GroupAt(const QModelIndex& index) const;
  // Null for a group's row.
  TZBDPage* PageAt(const QModelIndex& index) const;
  QModelIndex GroupIndex(const TGroupRow* row) const;
  QModelIndex PageIndex(const TGroupRow* parent, int row) const;
  // The rows of a linked group or page (invalid when it has none).
  QModelIndex IndexOf(const TZBDGroup* group) const;
  QModelIndex IndexOf(const TZBDPage* page) const;

 private:
  void Renumber(int from);
  static void Unlink(const TGroupRow& row);
  std::unique_ptr<TGroupRow> MakeRow(TZBDGroup* group, int image);

  std::vector<std::unique_ptr<TGroupRow>> FGroups;
  const QList<QIcon>* FImages = nullptr;
};
