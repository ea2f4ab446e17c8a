// The nineteen page and group transactions: create, rename, colour, delete, move, drag, cut,
// copy and paste pages and groups. Each records its place as indices and owns the copies its
// reversal needs; whatever enters the document is always a new object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ZBDocumentObjects.h"
#include "undo/Transaction.h"

// ---- Pages ----

// Acts on the page at (Group, Page); Page -1 means the group node itself was active.
class TPageTransaction : public TTransaction {
 public:
  TPageTransaction(TAppDocument* document, std::int32_t group, std::int32_t page)
      : TTransaction(document), FGroup(group), FPage(page) {}
  std::int32_t Group() const { return FGroup; }
  std::int32_t Page() const { return FPage; }
  bool Redo() override;

 protected:
  TZBDPages& Pages() const;

  std::int32_t FGroup;
  std::int32_t FPage;
};

// A page transaction that holds a free copy of a page.
class TPageCopyTransaction : public TPageTransaction {
 public:
  const TZBDPage& PageCopy() const { return *FPageCopy; }
  std::string GetDescription() const override;

 protected:
  TPageCopyTransaction(TAppDocument* document, std::int32_t group, std::int32_t page,
                       std::unique_ptr<TZBDPage> copy)
      : TPageTransaction(document, group, page), FPageCopy(std::move(copy)) {}
  // Inserts a clone of the held page after the active page, or at the end when the group
  // node is active, and activates it; refused while no group is active.
  bool InsertAfterPlace();
  bool RemoveInsertedAfterPlace();
  // Puts the clone back at Page; the group regains the Expanded it had lost with its last page.
  bool RestoreDeleted();
  // The group is collapsed when its only page leaves; the page at the gap becomes active.
  void DeleteAndActivateNext();

  std::unique_ptr<TZBDPage> FPageCopy;
  bool FWasExpanded = false;
};

class TNewPageTransaction final : public TPageCopyTransaction {
 public:
  TNewPageTransaction(TAppDocument* document, std::int32_t group, std::int32_t page);
  std::string GetName() const override { return "Nová stránka"; }
  std::string GetDescription() const override { return GetName(); }
  bool Perform() override { return InsertAfterPlace(); }
  bool Undo() override { return RemoveInsertedAfterPlace(); }
};

class TRenamePageTransaction final : public TPageTransaction {
 public:
  TRenamePageTransaction(TAppDocument* document, std::int32_t group, std::int32_t page,
                         std::string newName);
  const std::string& OldName() const { return FOldName; }
  const std::string& NewName() const { return FNewName; }
  std::string GetName() const override { return "Přejmenování stránky"; }
  std::string GetDescription() const override;
  bool Perform() override;
  bool Undo() override;

 private:
  std::string FOldName;
  std::string FNewName;
};

class TDeletePageTransaction final : public TPageCopyTransaction {
 public:
  TDeletePageTransaction(TAppDocument* document, std::int32_t group, std::int32_t page);
  bool WasExpanded() const { return FWasExpanded; }
  std::string GetName() const override { return "Vymazání stránky"; }
  bool Perform() override;
  bool Undo() override { return RestoreDeleted(); }
};

class TMovePageUpTransaction final : public TPageTransaction {
 public:
  using TPageTransaction::TPageTransaction;
  std::string GetName() const override { return "Posun stránky nahoru"; }
  std::string GetDescription() const override { return GetName(); }
  bool Perform() override;
  bool Undo() override;
};

class TMovePageDownTransaction final : public TPageTransaction {
 public:
  using TPageTransaction::TPageTransaction;
  std::string GetName() const override { return "Posun stránky dolů"; }
  std::string GetDescription() const override { return GetName(); }
  bool Perform() override;
  bool Undo() override;
};

// Moves or duplicates a page to the place after the item it was dropped on; TargetPage -1 is
// a drop on a group node, which makes the page that group's first.
class TDragPageTransaction final : public TTransaction {
 public:
  TDragPageTransaction(TAppDocument* document, std::int32_t sourceGroup, std::int32_t sourcePage,
                       std::int32_t targetGroup, std::int32_t targetPage, bool duplicate);
  std::int32_t SourceGroup() const { return FSourceGroup; }
  std::int32_t SourcePage() const { return FSourcePage; }
  std::int32_t TargetGroup() const { return FTargetGroup; }
  std::int32_t TargetPage() const { return FTargetPage; }
  bool Duplicate() const { return FDuplicate; }
  const TZBDPage& PageCopy() const { return *FPageCopy; }
  std::string GetName() const override;
  std::string GetDescription() const override;
  bool Perform() override;
  bool Redo() override;
  bool Undo() override;

 private:
  // Where the page lands in the target group's list.
  std::int32_t InsertedAt() const;
  bool TargetValid() const;

  std::int32_t FSourceGroup;
  std::int32_t FSourcePage;
  std::int32_t FTargetGroup;
  std::int32_t FTargetPage;
  bool FDuplicate;
  std::unique_ptr<TZBDPage> FPageCopy;
  bool FWasExpanded = false;
};

class TCutPageTransaction final : public TPageCopyTransaction {
 public:
  TCutPageTransaction(TAppDocument* document, std::int32_t group, std::int32_t page);
  std::string GetName() const override { return "Vyjmutí stránky"; }
  bool Perform() override;
  bool Undo() override { return RestoreDeleted(); }
};

class TCopyPageTransaction final : public TPageCopyTransaction {
 public:
  TCopyPageTransaction(TAppDocument* document, std::int32_t group, std::int32_t page);
  std::string GetName() const override { return "Kopírování stránky"; }
  bool Perform() override;
  bool Undo() override;
};

// Reads the clipboard's page record once, in the constructor; a damaged or foreign record
// leaves the transaction without a page, and it refuses to perform.
class TPastePageTransaction final : public TPageCopyTransaction {
 public:
  TPastePageTransaction(TAppDocument* document, std::int32_t group, std::int32_t page);
  bool HasCopy() const { return FHasCopy; }
  std::string GetName() const override { return "Vložení stránky"; }
  bool Perform() override { return FHasCopy && InsertAfterPlace(); }
  bool Undo() override { return RemoveInsertedAfterPlace(); }

 private:
  bool FHasCopy = false;
};

// ---- Groups ----

// Acts on the group at Group (-1: none was active).
class TGroupTransaction : public TTransaction {
 public:
  TGroupTransaction(TAppDocument* document, std::int32_t group)
      : TTransaction(document), FGroup(group) {}
  std::int32_t Group() const { return FGroup; }
  bool Redo() override;

 protected:
  TZBDGroups& Groups() const;

  std::int32_t FGroup;
};

// A group transaction that holds a free copy of a group with its pages.
class TGroupCopyTransaction : public TGroupTransaction {
 public:
  const TZBDGroup& GroupCopy() const { return *FGroupCopy; }
  std::string GetDescription() const override;

 protected:
  TGroupCopyTransaction(TAppDocument* document, std::int32_t group, std::unique_ptr<TZBDGroup> copy)
      : TGroupTransaction(document, group), FGroupCopy(std::move(copy)) {}
  // Puts a new group after Group (or at the end when Group is -1) and activates it; the
  // prototype of a new group goes in as a clone, anything else is assigned into a new group.
  bool InsertAfterPlace(bool asClone);
  bool RemoveInsertedAfterPlace();
  // Deletes the group at Group and activates the one that took its place.
  void DeleteAndActivateNext();
  bool RestoreDeleted();

  std::unique_ptr<TZBDGroup> FGroupCopy;
};

class TNewGroupTransaction final : public TGroupCopyTransaction {
 public:
  TNewGroupTransaction(TAppDocument* document, std::int32_t group);
  std::string GetName() const override { return "Nová skupina"; }
  std::string GetDescription() const override { return GetName(); }
  bool Perform() override { return InsertAfterPlace(true); }
  bool Undo() override { return RemoveInsertedAfterPlace(); }
};

class TRenameGroupTransaction final : public TGroupTransaction {
 public:
  TRenameGroupTransaction(TAppDocument* document, std::int32_t group, std::string newName);
  const std::string& OldName() const { return FOldName; }
  const std::string& NewName() const { return FNewName; }
  std::string GetName() const override { return "Přejmenování skupiny"; }
  std::string GetDescription() const override;
  bool Perform() override;
  bool Undo() override;

 private:
  std::string FOldName;
  std::string FNewName;
};

class TTagGroupTransaction final : public TGroupTransaction {
 public:
  TTagGroupTransaction(TAppDocument* document, std::int32_t group, std::uint8_t newTag);
  std::uint8_t OldTag() const { return FOldTag; }
  std::uint8_t NewTag() const { return FNewTag; }
  std::string GetName() const override { return "Obarvení skupiny"; }
  std::string GetDescription() const override { return GetName(); }
  bool Perform() override;
  bool Undo() override;

 private:
  std::uint8_t FOldTag;
  std::uint8_t FNewTag;
};

class TDeleteGroupTransaction final : public TGroupCopyTransaction {
 public:
  TDeleteGroupTransaction(TAppDocument* document, std::int32_t group);
  std::string GetName() const override { return "Smazání skupiny"; }
  bool Perform() override;
  bool Undo() override { return RestoreDeleted(); }
};

class TMoveGroupUpTransaction final : public TGroupTransaction {
 public:
  using TGroupTransaction::TGroupTransaction;
  std::string GetName() const override { return "Posun skupiny nahoru"; }
  std::string GetDescription() const override { return GetName(); }
  bool Perform() override;
  bool Undo() override;
};

class TMoveGroupDownTransaction final : public TGroupTransaction {
 public:
  using TGroupTransaction::TGroupTransaction;
  std::string GetName() const override { return "Posun skupiny dolů"; }
  std::string GetDescription() const override { return GetName(); }
  bool Perform() override;
  bool Undo() override;
};

// Moves or duplicates a group to the place after the group it was dropped on; a drop below
// all groups passes the last group as the target.
class TDragGroupTransaction final : public TTransaction {
 public:
  TDragGroupTransaction(TAppDocument* document, std::int32_t sourceGroup, std::int32_t targetGroup,
                        bool duplicate);
  std::int32_t SourceGroup() const { return FSourceGroup; }
  std::int32_t TargetGroup() const { return FTargetGroup; }
  bool Duplicate() const { return FDuplicate; }
  const TZBDGroup& GroupCopy() const { return *FGroupCopy; }
  std::string GetName() const override;
  std::string GetDescription() const override;
  bool Perform() override;
  bool Redo() override;
  bool Undo() override;

 private:
  std::int32_t InsertedAt() const;

  std::int32_t FSourceGroup;
  std::int32_t FTargetGroup;
  bool FDuplicate;
  std::unique_ptr<TZBDGroup> FGroupCopy;
};

class TCutGroupTransaction final : public TGroupCopyTransaction {
 public:
  TCutGroupTransaction(TAppDocument* document, std::int32_t group);
  std::string GetName() const override { return "Vyjmutí skupiny"; }
  bool Perform() override;
  bool Undo() override { return RestoreDeleted(); }
};

class TCopyGroupTransaction final : public TGroupCopyTransaction {
 public:
  TCopyGroupTransaction(TAppDocument* document, std::int32_t group);
  std::string GetName() const override { return "Kopírování skupiny"; }
  bool Perform() override;
  bool Undo() override;
};

// Reads the clipboard's group record once, in the constructor; see TPastePageTransaction.
class TPasteGroupTransaction final : public TGroupCopyTransaction {
 public:
  TPasteGroupTransaction(TAppDocument* document, std::int32_t group);
  bool HasCopy() const { return FHasCopy; }
  std::string GetName() const override { return "Vložení skupiny"; }
  bool Perform() override { return FHasCopy && InsertAfterPlace(false); }
  bool Undo() override { return RemoveInsertedAfterPlace(); }

 private:
  bool FHasCopy = false;
};
