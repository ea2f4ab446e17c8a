/*
 * Implements the page and group transactions that the undo history runs. Each step records where
 * it acts, as a group index and a page index, with -1 for a group node or for none. Where it must
 * rebuild something, it also keeps a copy of the page or group taken when the step is built.
 * Perform changes the document's page or group lists and moves the active item, Undo reverses the
 * change and reactivates the step's place, and Redo reactivates that place and performs again.
 * Cut, copy and paste pass items through the clipboard as serialised streams, and deletions ask
 * first when the settings say so.
 */
#include "undo/Tr_PagesGroups.h"

#include <algorithm>

#include "core/AppDocument.h"
#include "core/Cp1250.h"
#include "core/ExtendedMemoryStream.h"

namespace {
// The names given to new items are document content, hence CP1250: "Nová stránka", "Nová
// skupina".
constexpr const char* NewPageName = "Nov\xE1 str\xE1nka";
constexpr const char* NewGroupName = "Nov\xE1 skupina";
constexpr std::uint8_t LastTag = 5;

// Item names are kept as CP1250 and descriptions are UTF-8, so the name is converted and put in
// double quotes.
std::string Quoted(const std::string& cp1250) {
  return "\"" + Cp1250ToUtf8(cp1250) + "\"";
}

// Asks before a deletion when the setting says so; anything but Yes declines.
bool Confirmed(const TAppDocument& document, const char* setting, const char* question,
               const std::string& name) {
  // With the setting off the step goes ahead unasked; otherwise the item's name, converted to
  // UTF-8, fills the question's %s.
  const TServices& services = document.Services();
  if (!services.Settings->GetBool(setting)) return true;
  return services.Prompts->MessageBox(FormatMsg(question, Cp1250ToUtf8(name)), "Zabo",
                                      TMsgIcon::Question, TMsgButtons::YesNo) == TMsgResult::Yes;
}

// Serialises the item into a memory stream and stores the stream on the clipboard under Format.
template <class Item>
void PutOnClipboard(const TAppDocument& document, const Item& item, const char* format) {
  TExtendedMemoryStream stream;
  item.WriteToStream(stream);
  PutStreamOnClipboard(*document.Services().Clipboard, stream, format);
}

// Fills Item silently from the clipboard's record; false when the clipboard has no record of
// this kind or the record is damaged (the item is then left as it was).
template <class Item, class Quiet>
bool ReadFromClipboard(const TAppDocument& document, Item& item, Quiet& quiet, const char* format) {
  // The caller chooses what stays silent while the record is read: the page itself for a page, the
  // group's page list for a group.
  TSilenced<Quiet> silenced(quiet);
  IClipboard& clipboard = *document.Services().Clipboard;
  if (!clipboard.HasFormat(format)) return false;
  TExtendedMemoryStream stream;
  GetStreamFromClipboard(clipboard, stream, format);
  // Only a stream error counts as damage; any other exception goes on to the caller.
  try {
    item.ReadFromStream(stream);
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

// The name is set while the page is silenced, so building the prototype notifies nobody.
std::unique_ptr<TZBDPage> PagePrototype() {
  auto page = std::make_unique<TZBDPage>();
  TSilenced<TZBDPage> silenced(*page);
  page->SetName(NewPageName);
  return page;
}

std::unique_ptr<TZBDPage> PageSnapshot(const TAppDocument* document, std::int32_t group,
                                       std::int32_t page) {
  return document->Groups().Items(group)->Pages().Items(page)->Clone();
}

std::unique_ptr<TZBDGroup> GroupPrototype() {
  auto group = std::make_unique<TZBDGroup>();
  TSilenced<TZBDGroup> silenced(*group);
  group->SetName(NewGroupName);
  return group;
}

// The window hears nothing about the snapshot's page list.
std::unique_ptr<TZBDGroup> GroupSnapshot(const TAppDocument* document, std::int32_t group) {
  // The copy is a new object outside the document, filled by Assign from the group as it is now.
  const TZBDGroup* source = document->Groups().Items(group);
  auto copy = std::make_unique<TZBDGroup>();
  TSilenced<TZBDPages> silenced(copy->Pages());
  copy->Assign(source);
  return copy;
}

// A held group enters the document as a new, empty group that the copy is then assigned into,
// so the listener hears the group arrive and then its fields and pages.
void InsertAssigned(TZBDGroups& groups, std::int32_t index, const TZBDGroup& copy) {
  // After Insert the index names the new empty group, which is then filled from the copy; the copy
  // itself stays with the step.
  groups.Insert(index, std::make_unique<TZBDGroup>());
  groups.Items(index)->Assign(&copy);
}
}  // namespace

// ---- TPageTransaction ----

bool TPageTransaction::Redo() {
  // The recorded place is activated again before the step repeats, as it was when the step was
  // first done.
  Document()->SetActive(FGroup, FPage);
  return Perform();
}

TZBDPages& TPageTransaction::Pages() const {
  return Document()->Groups().Items(FGroup)->Pages();
}

std::string TPageCopyTransaction::GetDescription() const {
  return GetName() + " " + Quoted(FPageCopy->Name());
}

bool TPageCopyTransaction::InsertAfterPlace() {
  // FGroup -1 means no group is active, so there is no page list to insert into and the step is
  // refused.
  if (FGroup == -1) return false;
  TZBDPages& pages = Pages();
  // The page goes after the active one, or at the end when a group node is active: FPage 2 inserts
  // at 3; FPage -1 with 4 pages inserts at 4. A clone goes in, so FPageCopy stays unchanged.
  const std::int32_t at = FPage == -1 ? pages.Count() : FPage + 1;
  pages.Insert(at, FPageCopy->Clone());
  Document()->ForceActivePage();
  Document()->SetActivePage(at);
  return true;
}

bool TPageCopyTransaction::RemoveInsertedAfterPlace() {
  if (FGroup == -1) return false;
  TZBDPages& pages = Pages();
  // Removes the page where InsertAfterPlace put it: the last one when FPage is -1, else FPage + 1.
  // The list must not have changed since.
  pages.Delete(FPage == -1 ? pages.Count() - 1 : FPage + 1);
  Document()->ForceActivePage();
  Document()->SetActive(FGroup, FPage);
  return true;
}

void TPageCopyTransaction::DeleteAndActivateNext() {
  TZBDPages& pages = Pages();
  pages.Items(FPage);  // a wrong index fails here, before anything changed
  // The group's last page is leaving: the group is collapsed, and its state is kept so
  // RestoreDeleted can bring it back.
  if (pages.Count() == 1) {
    FWasExpanded = pages.Group()->Expanded();
    pages.Group()->SetExpanded(false);
  }
  pages.Delete(FPage);
  Document()->ForceActivePage();
  // The page that moved into the gap becomes active, or else the new last page: with 3 pages,
  // deleting index 2 leaves 2 and activates 1; deleting the only page activates -1.
  Document()->SetActivePage(FPage < pages.Count() ? FPage : pages.Count() - 1);
}

bool TPageCopyTransaction::RestoreDeleted() {
  TZBDPages& pages = Pages();
  pages.Insert(FPage, FPageCopy->Clone());
  // When the reinserted page is the group's only one, the expansion saved by DeleteAndActivateNext
  // returns.
  if (pages.Count() == 1) pages.Group()->SetExpanded(FWasExpanded);
  Document()->ForceActivePage();
  Document()->SetActive(FGroup, FPage);
  return true;
}

// ---- The page transactions ----

TNewPageTransaction::TNewPageTransaction(TAppDocument* document, std::int32_t group,
                                         std::int32_t page)
    : TPageCopyTransaction(document, group, page, PagePrototype()) {}

// The old name is read here, so the page must exist when the step is built; Undo writes it back.
TRenamePageTransaction::TRenamePageTransaction(TAppDocument* document, std::int32_t group,
                                               std::int32_t page, std::string newName)
    : TPageTransaction(document, group, page),
      FOldName(Pages().Items(page)->Name()),
      FNewName(std::move(newName)) {}

std::string TRenamePageTransaction::GetDescription() const {
  return GetName() + " na " + Quoted(FNewName);
}

bool TRenamePageTransaction::Perform() {
  Pages().Items(FPage)->SetName(FNewName);
  return true;
}

bool TRenamePageTransaction::Undo() {
  TZBDPage* page = Pages().Items(FPage);
  Document()->SetActive(FGroup, FPage);
  page->SetName(FOldName);
  return true;
}

TDeletePageTransaction::TDeletePageTransaction(TAppDocument* document, std::int32_t group,
                                               std::int32_t page)
    : TPageCopyTransaction(document, group, page, PageSnapshot(document, group, page)) {}

// A declined question refuses the step, so Execute records nothing and the page stays.
bool TDeletePageTransaction::Perform() {
  if (!Confirmed(*Document(), "ConfirmPageDeletion", "Opravdu chcete smazat stránku \"%s\"?",
                 Pages().Items(FPage)->Name()))
    return false;
  DeleteAndActivateNext();
  return true;
}

bool TMovePageUpTransaction::Perform() {
  // Swaps with the page above: FPage 3 exchanges 2 and 3 and activates 2. The first page (0) and a
  // group node (-1) are refused.
  if (FPage < 1) return false;
  Pages().Exchange(FPage - 1, FPage);
  Document()->SetActivePage(FPage - 1);
  return true;
}

bool TMovePageUpTransaction::Undo() {
  if (FPage < 1) return false;
  Pages().Exchange(FPage - 1, FPage);
  Document()->SetActive(FGroup, FPage);
  return true;
}

// A group node (Page -1) has no page to move: refused like the last page.
bool TMovePageDownTransaction::Perform() {
  // With 4 pages, FPage 3 is refused (3 >= 3) and FPage 1 swaps 1 and 2.
  if (FPage < 0 || FPage >= Pages().Count() - 1) return false;
  Pages().Exchange(FPage, FPage + 1);
  Document()->SetActivePage(FPage + 1);
  return true;
}

bool TMovePageDownTransaction::Undo() {
  if (FPage < 0 || FPage >= Pages().Count() - 1) return false;
  Pages().Exchange(FPage, FPage + 1);
  Document()->SetActive(FGroup, FPage);
  return true;
}

TDragPageTransaction::TDragPageTransaction(TAppDocument* document, std::int32_t sourceGroup,
                                           std::int32_t sourcePage, std::int32_t targetGroup,
                                           std::int32_t targetPage, bool duplicate)
    : TTransaction(document),
      FSourceGroup(sourceGroup),
      FSourcePage(sourcePage),
      FTargetGroup(targetGroup),
      FTargetPage(targetPage),
      FDuplicate(duplicate),
      FPageCopy(PageSnapshot(document, sourceGroup, sourcePage)) {}

std::string TDragPageTransaction::GetName() const {
  return FDuplicate ? "Duplikace stránky" : "Přetažení stránky";
}

std::string TDragPageTransaction::GetDescription() const {
  return GetName() + " " + Quoted(FPageCopy->Name());
}

std::int32_t TDragPageTransaction::InsertedAt() const {
  // A drop on a group node (-1) puts the page first. Otherwise the page lands after the target:
  // with pages A B C D E in one group, moving B (1) onto D (3) leaves A C D E, and index 3 is
  // after D; moving D (3) onto B (1) gives 1 + 1 = 2, after B.
  if (FTargetPage == -1) return 0;
  if (FSourceGroup != FTargetGroup || FSourcePage >= FTargetPage || FDuplicate)
    return FTargetPage + 1;
  return FTargetPage;  // moving down in one group: the removal shifted the target up
}

// Checked before anything moves: a drop on a place that does not exist, or a move of a page
// onto itself, would otherwise lose the page halfway.
bool TDragPageTransaction::TargetValid() const {
  const TZBDGroups& groups = Document()->Groups();
  if (FSourceGroup < 0 || FSourceGroup >= groups.Count() || FTargetGroup < 0 ||
      FTargetGroup >= groups.Count())
    return false;
  if (FSourcePage < 0 || FSourcePage >= groups.Items(FSourceGroup)->Pages().Count()) return false;
  if (FTargetPage < -1 || FTargetPage >= groups.Items(FTargetGroup)->Pages().Count()) return false;
  // Only a move onto its own place is refused; a duplicate onto itself is allowed and lands right
  // after the source.
  return FDuplicate || FSourceGroup != FTargetGroup || FSourcePage != FTargetPage;
}

bool TDragPageTransaction::Perform() {
  if (!TargetValid()) return false;
  TAppDocument* document = Document();
  // No page is active while either list changes, and the inserted page is activated at the end.
  document->SetActivePage(-1);
  if (!FDuplicate) {
    TZBDGroup* source = document->Groups().Items(FSourceGroup);
    if (source->Pages().Count() == 1) {
      FWasExpanded = source->Expanded();
      source->SetExpanded(false);
    }
    source->Pages().Delete(FSourcePage);
  }
  const std::int32_t at = InsertedAt();
  document->Groups().Items(FTargetGroup)->Pages().Insert(at, FPageCopy->Clone());
  document->SetActive(FTargetGroup, at);
  return true;
}

bool TDragPageTransaction::Redo() {
  Document()->SetActive(FTargetGroup, FTargetPage);
  return Perform();
}

bool TDragPageTransaction::Undo() {
  TAppDocument* document = Document();
  document->SetActivePage(-1);
  // InsertedAt finds the inserted page at the same index Perform used, and a moved page then
  // returns to its source index.
  document->Groups().Items(FTargetGroup)->Pages().Delete(InsertedAt());
  if (!FDuplicate) {
    TZBDGroup* source = document->Groups().Items(FSourceGroup);
    source->Pages().Insert(FSourcePage, FPageCopy->Clone());
    if (source->Pages().Count() == 1) source->SetExpanded(FWasExpanded);
  }
  document->SetActive(FSourceGroup, FSourcePage);
  return true;
}

TCutPageTransaction::TCutPageTransaction(TAppDocument* document, std::int32_t group,
                                         std::int32_t page)
    : TPageCopyTransaction(document, group, page, PageSnapshot(document, group, page)) {}

bool TCutPageTransaction::Perform() {
  // The clipboard gets the page before DeleteAndActivateNext removes it.
  PutOnClipboard(*Document(), *Pages().Items(FPage), PageClipboardFormat);
  DeleteAndActivateNext();
  return true;
}

TCopyPageTransaction::TCopyPageTransaction(TAppDocument* document, std::int32_t group,
                                           std::int32_t page)
    : TPageCopyTransaction(document, group, page, PageSnapshot(document, group, page)) {}

bool TCopyPageTransaction::Perform() {
  // Only the clipboard changes: Undo merely reactivates the page, and Execute does not mark the
  // document modified for it.
  PutOnClipboard(*Document(), *Pages().Items(FPage), PageClipboardFormat);
  return true;
}

bool TCopyPageTransaction::Undo() {
  Document()->SetActive(FGroup, FPage);
  return true;
}

TPastePageTransaction::TPastePageTransaction(TAppDocument* document, std::int32_t group,
                                             std::int32_t page)
    : TPageCopyTransaction(document, group, page, std::make_unique<TZBDPage>()) {
  // The clipboard is read into FPageCopy when the step is built, with the page itself silenced;
  // FHasCopy records whether a record could be read.
  FHasCopy = ReadFromClipboard(*document, *FPageCopy, *FPageCopy, PageClipboardFormat);
}

// ---- TGroupTransaction ----

bool TGroupTransaction::Redo() {
  Document()->SetActive(FGroup, -1);
  return Perform();
}

TZBDGroups& TGroupTransaction::Groups() const {
  return Document()->Groups();
}

std::string TGroupCopyTransaction::GetDescription() const {
  return GetName() + " " + Quoted(FGroupCopy->Name());
}

// Inserts after FGroup, or at the end when none is active: with 3 groups, FGroup 1 inserts at 2.
// asClone inserts the whole group at once; otherwise InsertAssigned lets the listener hear the
// group and then its contents.
bool TGroupCopyTransaction::InsertAfterPlace(bool asClone) {
  TZBDGroups& groups = Groups();
  const std::int32_t at = FGroup == -1 ? groups.Count() : FGroup + 1;
  if (asClone)
    groups.Insert(at, FGroupCopy->Clone());
  else
    InsertAssigned(groups, at, *FGroupCopy);
  Document()->ForceActiveGroup();
  Document()->SetActive(at, -1);
  return true;
}

bool TGroupCopyTransaction::RemoveInsertedAfterPlace() {
  TZBDGroups& groups = Groups();
  const std::int32_t added = FGroup == -1 ? groups.Count() - 1 : FGroup + 1;
  groups.Items(added);  // a wrong index fails here, before anything changed
  // The added group is made active before it is deleted. Afterwards FGroup is activated again,
  // capped at the last group, and FGroup -1 stays -1.
  Document()->SetActive(added, -1);
  groups.Delete(added);
  Document()->ForceActiveGroup();
  Document()->SetActive(std::min(FGroup, groups.Count() - 1), -1);
  return true;
}

void TGroupCopyTransaction::DeleteAndActivateNext() {
  TZBDGroups& groups = Groups();
  // With 3 groups, deleting 2 activates 1; deleting the only group activates -1.
  groups.Delete(FGroup);
  Document()->ForceActiveGroup();
  Document()->SetActiveGroup(FGroup < groups.Count() ? FGroup : groups.Count() - 1);
}

bool TGroupCopyTransaction::RestoreDeleted() {
  InsertAssigned(Groups(), FGroup, *FGroupCopy);
  Document()->ForceActiveGroup();
  Document()->SetActive(FGroup, -1);
  return true;
}

// ---- The group transactions ----

TNewGroupTransaction::TNewGroupTransaction(TAppDocument* document, std::int32_t group)
    : TGroupCopyTransaction(document, group, GroupPrototype()) {}

TRenameGroupTransaction::TRenameGroupTransaction(TAppDocument* document, std::int32_t group,
                                                 std::string newName)
    : TGroupTransaction(document, group),
      FOldName(Groups().Items(group)->Name()),
      FNewName(std::move(newName)) {}

std::string TRenameGroupTransaction::GetDescription() const {
  return GetName() + " na " + Quoted(FNewName);
}

bool TRenameGroupTransaction::Perform() {
  Groups().Items(FGroup)->SetName(FNewName);
  return true;
}

bool TRenameGroupTransaction::Undo() {
  TZBDGroup* group = Groups().Items(FGroup);
  Document()->SetActive(FGroup, -1);
  group->SetName(FOldName);
  return true;
}

TTagGroupTransaction::TTagGroupTransaction(TAppDocument* document, std::int32_t group,
                                           std::uint8_t newTag)
    : TGroupTransaction(document, group), FOldTag(Groups().Items(group)->Tag()), FNewTag(newTag) {}

// There are six folder colours; a tag beyond them has no icon to show.
bool TTagGroupTransaction::Perform() {
  // Tag 5 is accepted and tag 6 refused, and a refused step is not recorded.
  if (FNewTag > LastTag) return false;
  Groups().Items(FGroup)->SetTag(FNewTag);
  return true;
}

bool TTagGroupTransaction::Undo() {
  TZBDGroup* group = Groups().Items(FGroup);
  Document()->SetActive(FGroup, -1);
  group->SetTag(FOldTag);
  return true;
}

TDeleteGroupTransaction::TDeleteGroupTransaction(TAppDocument* document, std::int32_t group)
    : TGroupCopyTransaction(document, group, GroupSnapshot(document, group)) {}

bool TDeleteGroupTransaction::Perform() {
  if (!Confirmed(*Document(), "ConfirmFolderDeletion", "Opravdu chcete smazat skupinu \"%s\"?",
                 Groups().Items(FGroup)->Name()))
    return false;
  DeleteAndActivateNext();
  return true;
}

bool TMoveGroupUpTransaction::Perform() {
  // FGroup 2 exchanges 1 and 2 and activates 1; the first group (0) and none (-1) are refused.
  if (FGroup < 1) return false;
  Groups().Exchange(FGroup - 1, FGroup);
  Document()->SetActive(FGroup - 1, -1);
  return true;
}

bool TMoveGroupUpTransaction::Undo() {
  if (FGroup < 1) return false;
  // The moved group, now at FGroup - 1, is activated first; after the exchange back, its original
  // index is activated again.
  Document()->SetActive(FGroup - 1, -1);
  Groups().Exchange(FGroup - 1, FGroup);
  Document()->SetActiveGroup(FGroup);
  return true;
}

// With no group active there is nothing to move: refused like the last group.
bool TMoveGroupDownTransaction::Perform() {
  if (FGroup < 0 || FGroup >= Groups().Count() - 1) return false;
  Groups().Exchange(FGroup, FGroup + 1);
  Document()->SetActive(FGroup + 1, -1);
  return true;
}

bool TMoveGroupDownTransaction::Undo() {
  if (FGroup < 0 || FGroup >= Groups().Count() - 1) return false;
  Document()->SetActive(FGroup + 1, -1);
  Groups().Exchange(FGroup, FGroup + 1);
  Document()->SetActiveGroup(FGroup);
  return true;
}

TDragGroupTransaction::TDragGroupTransaction(TAppDocument* document, std::int32_t sourceGroup,
                                             std::int32_t targetGroup, bool duplicate)
    : TTransaction(document),
      FSourceGroup(sourceGroup),
      FTargetGroup(targetGroup),
      FDuplicate(duplicate),
      FGroupCopy(GroupSnapshot(document, sourceGroup)) {}

std::string TDragGroupTransaction::GetName() const {
  return FDuplicate ? "Duplikace skupiny" : "Přetažení skupiny";
}

std::string TDragGroupTransaction::GetDescription() const {
  return GetName() + " " + Quoted(FGroupCopy->Name());
}

std::int32_t TDragGroupTransaction::InsertedAt() const {
  // With groups A B C D, moving A (0) onto C (2) leaves B C D and inserts at 2, after C; moving D
  // (3) onto B (1) inserts at 2, after B; a duplicate always goes right after the target.
  return FSourceGroup > FTargetGroup || FDuplicate ? FTargetGroup + 1 : FTargetGroup;
}

bool TDragGroupTransaction::Perform() {
  TAppDocument* document = Document();
  TZBDGroups& groups = document->Groups();
  // Checked before anything moves, so a wrong target cannot lose the group halfway.
  if (FSourceGroup < 0 || FSourceGroup >= groups.Count() || FTargetGroup < 0 ||
      FTargetGroup >= groups.Count())
    return false;
  document->SetActiveGroup(-1);
  if (!FDuplicate) groups.Delete(FSourceGroup);
  const std::int32_t at = InsertedAt();
  InsertAssigned(groups, at, *FGroupCopy);
  document->SetActiveGroup(at);
  return true;
}

bool TDragGroupTransaction::Redo() {
  Document()->SetActive(FTargetGroup, -1);
  return Perform();
}

bool TDragGroupTransaction::Undo() {
  TAppDocument* document = Document();
  TZBDGroups& groups = document->Groups();
  document->SetActiveGroup(-1);
  // InsertedAt finds the inserted group again, and a moved group then returns to its source index
  // from the copy.
  groups.Delete(InsertedAt());
  if (!FDuplicate) InsertAssigned(groups, FSourceGroup, *FGroupCopy);
  document->SetActiveGroup(FSourceGroup);
  return true;
}

TCutGroupTransaction::TCutGroupTransaction(TAppDocument* document, std::int32_t group)
    : TGroupCopyTransaction(document, group, GroupSnapshot(document, group)) {}

bool TCutGroupTransaction::Perform() {
  PutOnClipboard(*Document(), *Groups().Items(FGroup), GroupClipboardFormat);
  DeleteAndActivateNext();
  return true;
}

TCopyGroupTransaction::TCopyGroupTransaction(TAppDocument* document, std::int32_t group)
    : TGroupCopyTransaction(document, group, GroupSnapshot(document, group)) {}

bool TCopyGroupTransaction::Perform() {
  PutOnClipboard(*Document(), *Groups().Items(FGroup), GroupClipboardFormat);
  return true;
}

bool TCopyGroupTransaction::Undo() {
  Document()->SetActive(FGroup, -1);
  return true;
}

TPasteGroupTransaction::TPasteGroupTransaction(TAppDocument* document, std::int32_t group)
    : TGroupCopyTransaction(document, group, std::make_unique<TZBDGroup>()) {
  // As for a page, the clipboard is read once when the step is built; here the group's page list
  // is what stays silent while it is filled.
  FHasCopy = ReadFromClipboard(*document, *FGroupCopy, FGroupCopy->Pages(), GroupClipboardFormat);
}
