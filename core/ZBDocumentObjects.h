// Pages and groups: the document model below the application document. Every change of a
// field and every insertion, exchange or deletion is announced to the object's listener.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TZBDPage;
class TZBDGroup;
class TZBDPages;
class TZBDGroups;
class TExtendedMemoryStream;

// Listener references are plain, non-owning pointers.
class IZBDPageListener {
 public:
  virtual ~IZBDPageListener() = default;
  virtual void PageNameChanged(TZBDPage* page) = 0;
  virtual void PageTextChanged(TZBDPage* page) = 0;
  virtual void PageSelStartChanged(TZBDPage* page) = 0;
  virtual void PageSelLengthChanged(TZBDPage* page) = 0;
};

class IZBDPagesListener {
 public:
  virtual ~IZBDPagesListener() = default;
  virtual void PageInserted(TZBDPages* pages, std::int32_t index) = 0;
  virtual void PagesExchanging(TZBDPages* pages, std::int32_t index1, std::int32_t index2) = 0;
  virtual void PageDeleting(TZBDPages* pages, std::int32_t index) = 0;
};

class IZBDGroupListener {
 public:
  virtual ~IZBDGroupListener() = default;
  virtual void GroupNameChanged(TZBDGroup* group) = 0;
  virtual void GroupExpandedChanged(TZBDGroup* group) = 0;
  virtual void GroupTagChanged(TZBDGroup* group) = 0;
  virtual void GroupTextChanged(TZBDGroup* group) = 0;
  virtual void GroupSelStartChanged(TZBDGroup* group) = 0;
  virtual void GroupSelLengthChanged(TZBDGroup* group) = 0;
};

class IZBDGroupsListener {
 public:
  virtual ~IZBDGroupsListener() = default;
  virtual void GroupInserted(TZBDGroups* groups, std::int32_t index) = 0;
  virtual void GroupsExchanging(TZBDGroups* groups, std::int32_t index1, std::int32_t index2) = 0;
  virtual void GroupDeleting(TZBDGroups* groups, std::int32_t index) = 0;
};

// Every new object copies the matching default into its Listener.
extern IZBDPageListener* DefaultPageListener;
extern IZBDPagesListener* DefaultPagesListener;
extern IZBDGroupListener* DefaultGroupListener;
extern IZBDGroupsListener* DefaultGroupsListener;

// The assignable base: Assign copies what the source's class allows, or raises the
// conversion error "Cannot assign a %s to a %s".
class TPersistent {
 public:
  virtual ~TPersistent() = default;
  virtual const char* ClassName() const = 0;
  virtual void Assign(const TPersistent* source);
};

// Where an element sits in its list. The list keeps its elements in slots and may leave slots
// empty in front of the first one, so that deleting from the front (as Clear does) moves and
// renumbers nothing; the index is the slot counted from the list's first live slot.
struct TListPosition {
  std::int32_t Index() const { return Origin ? Slot - *Origin : -1; }
  std::int32_t Slot = -1;
  const std::int32_t* Origin = nullptr;  // the owning list's first live slot; null in no list
};

class TZBDPage : public TPersistent {
 public:
  TZBDPage();
  const char* ClassName() const override { return "TZBDPage"; }

  const std::string& Name() const { return FName; }
  void SetName(std::string_view value);
  const std::string& Text() const { return FText; }
  void SetText(std::string_view value);
  // Replaces Count bytes from the 0-based Position by Sub, in place; announced as a change of
  // Text when the text really changes. The caller passes a range inside the text.
  void ReplaceTextRange(std::int32_t position, std::int32_t count, std::string_view sub);
  std::int32_t SelStart() const { return FSelStart; }
  void SetSelStart(std::int32_t value);
  std::int32_t SelLength() const { return FSelLength; }
  void SetSelLength(std::int32_t value);

  std::int32_t Index() const { return FPosition.Index(); }
  IZBDPageListener* Listener() const { return FListener; }
  void SetListener(IZBDPageListener* listener) { FListener = listener; }
  void* Node() const { return FNode; }
  void SetNode(void* node) { FNode = node; }

  std::unique_ptr<TZBDPage> Clone() const;
  void Assign(const TPersistent* source) override;

  void WriteToStream(TExtendedMemoryStream& stream) const;
  void ReadFromStream(TExtendedMemoryStream& stream);

 private:
  template <class>
  friend class TZBDList;
  std::string FName;
  std::string FText;
  std::int32_t FSelStart = 0;
  std::int32_t FSelLength = 0;
  TListPosition FPosition;
  IZBDPageListener* FListener;
  void* FNode = nullptr;
};

// An ordered list that owns its elements and keeps each element's Index equal to its position.
// Work is linear in what an operation touches: a deletion at the front only moves the list's
// origin, so a whole list goes in one pass while every deletion is still announced at index 0.
template <class T>
class TZBDList {
 public:
  TZBDList() = default;
  TZBDList(const TZBDList&) = delete;
  TZBDList& operator=(const TZBDList&) = delete;
  virtual ~TZBDList() = default;

  T* Items(std::int32_t index) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()) - FFront; }
  void Insert(std::int32_t index, std::unique_ptr<T> item);
  void Add(std::unique_ptr<T> item) { Insert(Count(), std::move(item)); }
  void Exchange(std::int32_t index1, std::int32_t index2);
  void Delete(std::int32_t index);
  void Clear();

 protected:
  virtual void NotifyInserted(std::int32_t index) = 0;
  virtual void NotifyExchanging(std::int32_t index1, std::int32_t index2) = 0;
  virtual void NotifyDeleting(std::int32_t index) = 0;
  virtual void BeforeDelete(T& item) {}
  void CheckIndex(std::int32_t index, std::int32_t limit) const;

 private:
  std::unique_ptr<T>& Slot(std::int32_t index) {
    return FItems[static_cast<std::size_t>(FFront + index)];
  }
  void Place(std::size_t slot);
  void Renumber(std::size_t fromSlot);
  void DropFrontSlots();
  // The elements are FItems[FFront..]; the slots before FFront are empty.
  std::vector<std::unique_ptr<T>> FItems;
  std::int32_t FFront = 0;
};

class TZBDPages : public TZBDList<TZBDPage> {
 public:
  explicit TZBDPages(TZBDGroup* group);
  ~TZBDPages() override;
  TZBDGroup* Group() const { return FGroup; }
  IZBDPagesListener* Listener() const { return FListener; }
  void SetListener(IZBDPagesListener* listener) { FListener = listener; }

 protected:
  void NotifyInserted(std::int32_t index) override;
  void NotifyExchanging(std::int32_t index1, std::int32_t index2) override;
  void NotifyDeleting(std::int32_t index) override;

 private:
  TZBDGroup* FGroup;
  IZBDPagesListener* FListener;
};

class TZBDGroup : public TPersistent {
 public:
  TZBDGroup();
  ~TZBDGroup() override;
  const char* ClassName() const override { return "TZBDGroup"; }

  const std::string& Name() const { return FName; }
  void SetName(std::string_view value);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool value);
  std::uint8_t Tag() const { return FTag; }
  void SetTag(std::uint8_t value);
  const std::string& Text() const { return FText; }
  void SetText(std::string_view value);
  void ReplaceTextRange(std::int32_t position, std::int32_t count, std::string_view sub);
  std::int32_t SelStart() const { return FSelStart; }
  void SetSelStart(std::int32_t value);
  std::int32_t SelLength() const { return FSelLength; }
  void SetSelLength(std::int32_t value);
  TZBDPages& Pages() { return *FPages; }
  const TZBDPages& Pages() const { return *FPages; }

  std::int32_t Index() const { return FPosition.Index(); }
  IZBDGroupListener* Listener() const { return FListener; }
  void SetListener(IZBDGroupListener* listener) { FListener = listener; }
  void* Node() const { return FNode; }
  void SetNode(void* node) { FNode = node; }

  std::unique_ptr<TZBDGroup> Clone() const;
  void Assign(const TPersistent* source) override;

  void WriteToStream(TExtendedMemoryStream& stream) const;
  void ReadFromStream(TExtendedMemoryStream& stream);

 private:
  template <class>
  friend class TZBDList;
  std::string FName;
  bool FExpanded = false;
  std::uint8_t FTag = 0;
  std::string FText;
  std::int32_t FSelStart = 0;
  std::int32_t FSelLength = 0;
  std::unique_ptr<TZBDPages> FPages;
  TListPosition FPosition;
  IZBDGroupListener* FListener;
  void* FNode = nullptr;
};

class TZBDGroups : public TZBDList<TZBDGroup> {
 public:
  TZBDGroups();
  ~TZBDGroups() override;
  IZBDGroupsListener* Listener() const { return FListener; }
  void SetListener(IZBDGroupsListener* listener) { FListener = listener; }

 protected:
  void NotifyInserted(std::int32_t index) override;
  void NotifyExchanging(std::int32_t index1, std::int32_t index2) override;
  void NotifyDeleting(std::int32_t index) override;
  // A group's pages go, each announced, before the group itself is announced.
  void BeforeDelete(TZBDGroup& group) override { group.Pages().Clear(); }

 private:
  IZBDGroupsListener* FListener;
};

// Saves an object's listener, silences it, and puts it back when the scope ends, so a copy can
// be built or filled without being heard.
template <class Object>
class TSilenced {
 public:
  explicit TSilenced(Object& object) : FObject(object), FSaved(object.Listener()) {
    object.SetListener(nullptr);
  }
  ~TSilenced() { FObject.SetListener(FSaved); }
  TSilenced(const TSilenced&) = delete;
  TSilenced& operator=(const TSilenced&) = delete;

 private:
  Object& FObject;
  decltype(std::declval<Object&>().Listener()) FSaved;
};
