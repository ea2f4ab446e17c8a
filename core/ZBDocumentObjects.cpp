/*
 * Pages and groups whose setters store a value and tell a listener only when it really changes.
 * The lists that own them keep elements from FFront onward in a vector of slots. Deleting the
 * first element empties its slot and advances FFront instead of shifting the rest, and inserting
 * at the front reuses such a slot. Each element records its slot and the address of FFront in
 * FPosition. List listeners hear insertions after they happen and exchanges and deletions before.
 */
#include "ZBDocumentObjects.h"

#include "SysErrors.h"

// Each new object copies the matching default at construction; changing a default later leaves
// existing objects on their old listener.
IZBDPageListener* DefaultPageListener = nullptr;
IZBDPagesListener* DefaultPagesListener = nullptr;
IZBDGroupListener* DefaultGroupListener = nullptr;
IZBDGroupsListener* DefaultGroupsListener = nullptr;

void TPersistent::Assign(const TPersistent* source) {
  // The source's class name, or "nil" for null, fills the first %s; this object's name fills the
  // second. The base Assign always throws.
  std::string message =
      FormatMsg("Cannot assign a %s to a %s", source ? source->ClassName() : "nil");
  throw EConvertError(FormatMsg(message, ClassName()));
}

namespace {
// Stores Value into Field and tells Listener, only when it is really a change.
template <class Field, class Value, class Object, class Listener>
void Change(Field& field, const Value& value, Object* object, Listener* listener,
            void (Listener::*notify)(Object*)) {
  // The value is stored before the listener is called, so the listener reads the new value.
  if (field == value) return;
  field = value;
  if (listener) (listener->*notify)(object);
}

void ReplaceRange(std::string& text, std::int32_t position, std::int32_t count,
                  std::string_view sub, bool& changed) {
  // Only an equal-length, byte-identical replacement counts as no change: replacing 3 bytes "abc"
  // with "abc" leaves the text alone. Replacing 2 bytes with 3 always counts as a change.
  changed = !(static_cast<std::size_t>(count) == sub.size() &&
              text.compare(static_cast<std::size_t>(position), sub.size(), sub) == 0);
  if (changed)
    text.replace(static_cast<std::size_t>(position), static_cast<std::size_t>(count), sub);
}
}  // namespace

// ---- TZBDPage ----

TZBDPage::TZBDPage() : FListener(DefaultPageListener) {}

void TZBDPage::SetName(std::string_view value) {
  Change(FName, value, this, FListener, &IZBDPageListener::PageNameChanged);
}
void TZBDPage::SetText(std::string_view value) {
  Change(FText, value, this, FListener, &IZBDPageListener::PageTextChanged);
}
// One PageTextChanged after the whole replacement, the same notification SetText gives.
void TZBDPage::ReplaceTextRange(std::int32_t position, std::int32_t count, std::string_view sub) {
  bool changed;
  ReplaceRange(FText, position, count, sub, changed);
  if (changed && FListener) FListener->PageTextChanged(this);
}
void TZBDPage::SetSelStart(std::int32_t value) {
  Change(FSelStart, value, this, FListener, &IZBDPageListener::PageSelStartChanged);
}
void TZBDPage::SetSelLength(std::int32_t value) {
  Change(FSelLength, value, this, FListener, &IZBDPageListener::PageSelLengthChanged);
}

// The copy's fields are set while it still has the default listener, which hears each of them; the
// source's listener is attached last.
std::unique_ptr<TZBDPage> TZBDPage::Clone() const {
  auto page = std::make_unique<TZBDPage>();
  page->SetName(FName);
  page->SetText(FText);
  page->SetSelStart(FSelStart);
  page->SetSelLength(FSelLength);
  page->SetListener(FListener);
  return page;
}

void TZBDPage::Assign(const TPersistent* source) {
  auto* page = dynamic_cast<const TZBDPage*>(source);
  // A source that is not a page goes to the base, which throws EConvertError.
  if (!page) return TPersistent::Assign(source);
  SetName(page->Name());
  SetText(page->Text());
  SetSelStart(page->SelStart());
  SetSelLength(page->SelLength());
}

// ---- TZBDGroup ----

TZBDGroup::TZBDGroup()
    : FPages(std::make_unique<TZBDPages>(this)), FListener(DefaultGroupListener) {}

TZBDGroup::~TZBDGroup() = default;

void TZBDGroup::SetName(std::string_view value) {
  Change(FName, value, this, FListener, &IZBDGroupListener::GroupNameChanged);
}
void TZBDGroup::SetExpanded(bool value) {
  Change(FExpanded, value, this, FListener, &IZBDGroupListener::GroupExpandedChanged);
}
void TZBDGroup::SetTag(std::uint8_t value) {
  Change(FTag, value, this, FListener, &IZBDGroupListener::GroupTagChanged);
}
void TZBDGroup::SetText(std::string_view value) {
  Change(FText, value, this, FListener, &IZBDGroupListener::GroupTextChanged);
}
void TZBDGroup::ReplaceTextRange(std::int32_t position, std::int32_t count, std::string_view sub) {
  bool changed;
  ReplaceRange(FText, position, count, sub, changed);
  if (changed && FListener) FListener->GroupTextChanged(this);
}
void TZBDGroup::SetSelStart(std::int32_t value) {
  Change(FSelStart, value, this, FListener, &IZBDGroupListener::GroupSelStartChanged);
}
void TZBDGroup::SetSelLength(std::int32_t value) {
  Change(FSelLength, value, this, FListener, &IZBDGroupListener::GroupSelLengthChanged);
}

// A deep copy: each page is cloned with its own listener and added to the new group's list.
std::unique_ptr<TZBDGroup> TZBDGroup::Clone() const {
  auto group = std::make_unique<TZBDGroup>();
  group->SetName(FName);
  group->SetExpanded(FExpanded);
  group->SetTag(FTag);
  group->SetText(FText);
  group->SetSelStart(FSelStart);
  group->SetSelLength(FSelLength);
  group->SetListener(FListener);
  for (std::int32_t i = 0; i < FPages->Count(); ++i) group->Pages().Add(FPages->Items(i)->Clone());
  return group;
}

// Existing pages are kept and the source's pages are appended after them.
void TZBDGroup::Assign(const TPersistent* source) {
  auto* group = dynamic_cast<const TZBDGroup*>(source);
  if (!group) return TPersistent::Assign(source);
  SetName(group->Name());
  SetExpanded(group->Expanded());
  SetTag(group->Tag());
  SetText(group->Text());
  SetSelStart(group->SelStart());
  SetSelLength(group->SelLength());
  // The count is taken once: a group assigned into itself copies its pages once, not forever.
  const std::int32_t count = group->Pages().Count();
  for (std::int32_t i = 0; i < count; ++i) {
    // Each page is added empty and filled afterwards, so the pages listener hears the insertion
    // before the page's own setters fire.
    auto page = std::make_unique<TZBDPage>();
    TZBDPage* added = page.get();
    FPages->Add(std::move(page));
    added->Assign(group->Pages().Items(i));
  }
}

// ---- TZBDList ----

template <class T>
void TZBDList<T>::CheckIndex(std::int32_t index, std::int32_t limit) const {
  // The limit is exclusive; Insert passes Count() + 1 so that index Count() appends.
  if (index < 0 || index >= limit)
    throw EListError(FormatMsg("List index out of bounds (%d)", index));
}

template <class T>
T* TZBDList<T>::Items(std::int32_t index) const {
  CheckIndex(index, Count());
  // Logical index 0 is physical slot FFront; the slots before it are empty.
  return FItems[static_cast<std::size_t>(FFront + index)].get();
}

template <class T>
void TZBDList<T>::Place(std::size_t slot) {
  // Because the element points at FFront rather than a copy of it, a front deletion that only
  // advances FFront leaves every stored slot valid without renumbering.
  TListPosition& position = FItems[slot]->FPosition;
  position.Slot = static_cast<std::int32_t>(slot);
  position.Origin = &FFront;
}

template <class T>
void TZBDList<T>::Renumber(std::size_t fromSlot) {
  for (std::size_t slot = fromSlot; slot < FItems.size(); ++slot) Place(slot);
}

// Empty slots never outnumber the elements, so they cost no more than the list itself, and
// dropping them is paid for by the deletions that made them.
template <class T>
void TZBDList<T>::DropFrontSlots() {
  // Erasing the empty front slots shifts every element down, so all of them are placed again.
  FItems.erase(FItems.begin(), FItems.begin() + FFront);
  FFront = 0;
  Renumber(0);
}

template <class T>
void TZBDList<T>::Insert(std::int32_t index, std::unique_ptr<T> item) {
  CheckIndex(index, Count() + 1);
  // With FFront 2, inserting at 0 makes FFront 1 and fills slot 1: no element moves, so only the
  // new one is placed.
  if (index == 0 && FFront > 0) {
    --FFront;
    Slot(0) = std::move(item);
    Place(static_cast<std::size_t>(FFront));
  } else {
    const auto slot = static_cast<std::size_t>(FFront + index);
    // A vector insert shifts the elements after the slot, so they and the new one are renumbered.
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(slot), std::move(item));
    Renumber(slot);
  }
  NotifyInserted(index);
}

template <class T>
void TZBDList<T>::Exchange(std::int32_t index1, std::int32_t index2) {
  CheckIndex(index1, Count());
  CheckIndex(index2, Count());
  // Told before the swap, so the listener still sees the old order.
  NotifyExchanging(index1, index2);
  std::swap(Slot(index1), Slot(index2));
  Place(static_cast<std::size_t>(FFront + index1));
  Place(static_cast<std::size_t>(FFront + index2));
}

// The index is checked before anyone is told, so a listener never hears of a deletion that
// cannot happen.
template <class T>
void TZBDList<T>::Delete(std::int32_t index) {
  CheckIndex(index, Count());
  // BeforeDelete is given the element while it is still in the list, before any listener hears of
  // the deletion.
  T& item = *Slot(index);
  BeforeDelete(item);
  NotifyDeleting(index);
  // Deleting the front destroys the element and advances FFront; nothing shifts.
  if (index == 0) {
    Slot(0).reset();
    ++FFront;
    // An emptied list drops its slots and starts again at FFront 0.
    if (Count() == 0) {
      FItems.clear();
      FFront = 0;
    } else if (FFront > Count()) {
      DropFrontSlots();
    }
    return;
  }
  const auto slot = static_cast<std::size_t>(FFront + index);
  // A deletion inside the list destroys the element and shifts the later ones, which are
  // renumbered.
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(slot));
  Renumber(slot);
}

template <class T>
void TZBDList<T>::Clear() {
  // Deleting from the front never shifts anything, and each deletion is reported to the listener.
  for (std::int32_t n = Count(); n > 0; --n) Delete(0);
}

// The member templates are defined in this file, so both element types are instantiated here.
template class TZBDList<TZBDPage>;
template class TZBDList<TZBDGroup>;

// ---- TZBDPages / TZBDGroups ----

TZBDPages::TZBDPages(TZBDGroup* group) : FGroup(group), FListener(DefaultPagesListener) {}
TZBDPages::~TZBDPages() {
  // Clearing through Delete lets the listener hear each page's deletion before the list is gone.
  Clear();
}

// The notify hooks forward to the list's own listener, if it has one, passing this list.
void TZBDPages::NotifyInserted(std::int32_t index) {
  if (FListener) FListener->PageInserted(this, index);
}
void TZBDPages::NotifyExchanging(std::int32_t index1, std::int32_t index2) {
  if (FListener) FListener->PagesExchanging(this, index1, index2);
}
void TZBDPages::NotifyDeleting(std::int32_t index) {
  if (FListener) FListener->PageDeleting(this, index);
}

TZBDGroups::TZBDGroups() : FListener(DefaultGroupsListener) {}
TZBDGroups::~TZBDGroups() {
  Clear();
}

void TZBDGroups::NotifyInserted(std::int32_t index) {
  if (FListener) FListener->GroupInserted(this, index);
}
void TZBDGroups::NotifyExchanging(std::int32_t index1, std::int32_t index2) {
  if (FListener) FListener->GroupsExchanging(this, index1, index2);
}
void TZBDGroups::NotifyDeleting(std::int32_t index) {
  if (FListener) FListener->GroupDeleting(this, index);
}
