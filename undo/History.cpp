// The undo history of the application document and the convenience operations that feed it.
#include <cstdint>
#include <utility>

#include "core/AppDocument.h"
#include "undo/Tr_PagesGroups.h"
#include "undo/Tr_Text.h"

namespace {
// Brackets one step of a structural transaction. StructureChanged follows StructureChanging
// however the step ends (refused, done, or thrown out of), so the tree is never left frozen.
class TStructureBracket {
 public:
  // Only a structural step fetches the listener, and StructureChanging is sent at once, before the
  // transaction touches anything; for any other step the listener stays null and nothing is sent.
  TStructureBracket(TAppDocument& document, bool structural)
      : FDocument(document), FListener(structural ? document.Listener() : nullptr) {
    if (FListener) FListener->StructureChanging(&FDocument);
  }
  ~TStructureBracket() {
    // Only reached with a pending exception; a second one from the listener would end the
    // program, so it gives way to the first.
    try {
      Close();
    } catch (...) {
    }
  }
  TStructureBracket(const TStructureBracket&) = delete;
  TStructureBracket& operator=(const TStructureBracket&) = delete;

  // std::exchange clears the listener before the call, so a later Close or the destructor finds
  // null: each bracket sends StructureChanged at most once, even if the listener throws.
  void Close() {
    if (IDocumentListener* listener = std::exchange(FListener, nullptr))
      listener->StructureChanged(&FDocument);
  }

 private:
  TAppDocument& FDocument;
  IDocumentListener* FListener;
};

// A fold over ||: true as soon as the dynamic type is one of Classes or derives from one, and the
// later casts are skipped.
template <class... Classes>
bool IsOneOf(const TTransaction& transaction) {
  return (... || (dynamic_cast<const Classes*>(&transaction) != nullptr));
}

// Both parts are widened to 64 bits, so a position near the 32-bit limit plus a long text cannot
// overflow; position 10 with text "abc" ends at 13.
std::int64_t EndOf(std::int32_t position, const std::string& text) {
  return static_cast<std::int64_t>(position) + static_cast<std::int64_t>(text.size());
}

// Folds Next into Top when Next continues Top's run of typing, of Backspace or of Delete
// presses on the same item.
bool Merge(TTransaction& top, const TTransaction& next) {
  auto* p = dynamic_cast<TTextTransaction*>(&top);
  auto* t = dynamic_cast<const TTextTransaction*>(&next);
  // Only two text transactions on the same group and page can merge; anything else is kept as its
  // own step.
  if (!p || !t || p->Group() != t->Group() || p->Page() != t->Page()) return false;

  auto* typed = dynamic_cast<TTypeTextTransaction*>(p);
  auto* typedNext = dynamic_cast<const TTypeTextTransaction*>(t);
  if (typed && typedNext) {
    // Typing continues a run only where the last one ended: text "ab" typed at 5 ends at 7, so
    // typing at 7 is appended and typing at 8 starts a new step.
    if (EndOf(typed->Position(), typed->NewText()) != typedNext->Position()) return false;
    typed->AppendRun(*typedNext);
    return true;
  }

  auto* deleted = dynamic_cast<TDeleteTextTransaction*>(p);
  auto* deletedNext = dynamic_cast<const TDeleteTextTransaction*>(t);
  // A typing met by a deletion fails the casts here, and a Backspace run meeting a Delete run
  // fails the kind check.
  if (!deleted || !deletedNext || deleted->Kind() != deletedNext->Kind()) return false;
  // Backspace moves left by what it removed: a step at 10 that deleted 2 characters continues with
  // one at 8.
  if (deleted->Kind() == dkBackward &&
      deleted->Position() - static_cast<std::int64_t>(deleted->DeletedText().size()) ==
          deletedNext->Position()) {
    deleted->ExtendBackward(*deletedNext);
    return true;
  }
  // Delete leaves the caret in place, so each further press comes at the same position as the
  // first.
  if (deleted->Kind() == dkForward && deleted->Position() == deletedNext->Position()) {
    deleted->ExtendForward(*deletedNext);
    return true;
  }
  return false;
}
}  // namespace

// These steps add, remove or reorder pages and groups, so the tree is bracketed around them;
// copies, renames, tags and text edits are not.
bool TAppDocument::IsStructuralTransaction(const TTransaction& transaction) {
  return IsOneOf<TNewPageTransaction, TDeletePageTransaction, TMovePageUpTransaction,
                 TMovePageDownTransaction, TNewGroupTransaction, TDeleteGroupTransaction,
                 TMoveGroupUpTransaction, TMoveGroupDownTransaction, TDragPageTransaction,
                 TDragGroupTransaction, TCutPageTransaction, TPastePageTransaction,
                 TCutGroupTransaction, TPasteGroupTransaction>(transaction);
}

// A null transaction is ignored. The bracket is closed on each path, so the listener hears
// StructureChanged before Execute returns or throws.
void TAppDocument::Execute(std::unique_ptr<TTransaction> transaction) {
  if (!transaction) return;
  TStructureBracket bracket(*this, IsStructuralTransaction(*transaction));
  if (!transaction->Perform()) {
    // A refused step is destroyed and never recorded; the redo list and the modified flag stay as
    // they were.
    transaction.reset();
    bracket.Close();
    return;
  }
  // Copying changes nothing that is saved.
  if (!IsOneOf<TCopyTextTransaction, TCopyPageTransaction, TCopyGroupTransaction>(*transaction))
    SetModified(true);
  // Any done step, a copy included, drops whatever could be redone.
  ClearRedo();

  // The front holds the newest step; when Merge folds the new step into it, the new object is only
  // destroyed, otherwise it becomes the new front.
  if (FUndoList.empty() || !Merge(*FUndoList.front(), *transaction))
    FUndoList.push_front(std::move(transaction));
  // After this, the trim pops from the back, where the oldest steps are: with UndoLimit 3 and four
  // steps one goes, and with 0 all of them go.
  transaction.reset();

  // The limit is read on every pass; a negative one empties the list and no more.
  while (!FUndoList.empty() &&
         FServices.Settings->GetInt("UndoLimit") < static_cast<std::int64_t>(FUndoList.size()))
    FUndoList.pop_back();
  bracket.Close();
}

// The newest step is undone and, on success, moved to the back of the redo list, where Redo takes
// it from, so the two lists act as stacks; a failed Undo leaves both as they were.
void TAppDocument::Undo() {
  if (FUndoList.empty()) return;
  // The reference names the object, not the list slot, so it stays valid after the unique_ptr
  // moves to the redo list and is still read below.
  TTransaction& top = *FUndoList.front();
  TStructureBracket bracket(*this, IsStructuralTransaction(top));
  if (top.Undo()) {
    FRedoList.push_back(std::move(FUndoList.front()));
    FUndoList.pop_front();
    // Every undone step except a text copy marks the document modified.
    if (!IsOneOf<TCopyTextTransaction>(top)) SetModified(true);
  }
  bracket.Close();
}

void TAppDocument::Redo() {
  if (FRedoList.empty()) return;
  TTransaction& top = *FRedoList.back();
  TStructureBracket bracket(*this, IsStructuralTransaction(top));
  if (top.Redo()) {
    FUndoList.push_front(std::move(FRedoList.back()));
    FRedoList.pop_back();
    if (!IsOneOf<TCopyTextTransaction>(top)) SetModified(true);
  }
  bracket.Close();
}

// Each name comes from the step that Undo or Redo would act on next; an empty string means there
// is none.
std::string TAppDocument::UndoName() const {
  return FUndoList.empty() ? std::string() : FUndoList.front()->GetName();
}

std::string TAppDocument::RedoName() const {
  return FRedoList.empty() ? std::string() : FRedoList.back()->GetName();
}

// ---- Convenience operations ----

void TAppDocument::TypeText(std::int32_t selStart, std::int32_t selLength,
                            const std::string& text) {
  // Each convenience operation builds its transaction on the active group and page as they are at
  // the call and hands it to Execute, which may refuse, merge or record it.
  Execute(std::make_unique<TTypeTextTransaction>(this, FActiveGroup, FActivePage, selStart,
                                                 selLength, text));
}

void TAppDocument::AutoComplete(std::int32_t selStart, std::int32_t selLength,
                                const std::string& text) {
  Execute(std::make_unique<TAutoCompleteTransaction>(this, FActiveGroup, FActivePage, selStart,
                                                     selLength, text));
}

void TAppDocument::InsertText(std::int32_t selStart, std::int32_t selLength,
                              const std::string& text) {
  Execute(std::make_unique<TInsertTextTransaction>(this, FActiveGroup, FActivePage, selStart,
                                                   selLength, text));
}

void TAppDocument::ReplaceText(std::int32_t selStart, std::int32_t selLength,
                               const std::string& text) {
  Execute(std::make_unique<TReplaceTextTransaction>(this, FActiveGroup, FActivePage, selStart,
                                                    selLength, text));
}

void TAppDocument::DeleteText(std::int32_t selStart, std::int32_t selLength, TDeleteKind kind) {
  Execute(std::make_unique<TDeleteTextTransaction>(this, FActiveGroup, FActivePage, selStart,
                                                   selLength, kind));
}

void TAppDocument::CutText(std::int32_t selStart, std::int32_t selLength) {
  Execute(
      std::make_unique<TCutTextTransaction>(this, FActiveGroup, FActivePage, selStart, selLength));
}

void TAppDocument::CopyText(std::int32_t selStart, std::int32_t selLength) {
  Execute(
      std::make_unique<TCopyTextTransaction>(this, FActiveGroup, FActivePage, selStart, selLength));
}

void TAppDocument::PasteText(std::int32_t selStart, std::int32_t selLength) {
  Execute(std::make_unique<TPasteTextTransaction>(this, FActiveGroup, FActivePage, selStart,
                                                  selLength));
}

void TAppDocument::NewPage() {
  Execute(std::make_unique<TNewPageTransaction>(this, FActiveGroup, FActivePage));
}

void TAppDocument::RenamePage(const std::string& newName) {
  Execute(std::make_unique<TRenamePageTransaction>(this, FActiveGroup, FActivePage, newName));
}

void TAppDocument::DeletePage() {
  Execute(std::make_unique<TDeletePageTransaction>(this, FActiveGroup, FActivePage));
}

void TAppDocument::MovePageUp() {
  Execute(std::make_unique<TMovePageUpTransaction>(this, FActiveGroup, FActivePage));
}

void TAppDocument::MovePageDown() {
  Execute(std::make_unique<TMovePageDownTransaction>(this, FActiveGroup, FActivePage));
}

void TAppDocument::DragPage(std::int32_t targetGroup, std::int32_t targetPage, bool duplicate) {
  Execute(std::make_unique<TDragPageTransaction>(this, FActiveGroup, FActivePage, targetGroup,
                                                 targetPage, duplicate));
}

void TAppDocument::CutPage() {
  Execute(std::make_unique<TCutPageTransaction>(this, FActiveGroup, FActivePage));
}

void TAppDocument::CopyPage() {
  Execute(std::make_unique<TCopyPageTransaction>(this, FActiveGroup, FActivePage));
}

void TAppDocument::PastePage() {
  Execute(std::make_unique<TPastePageTransaction>(this, FActiveGroup, FActivePage));
}

void TAppDocument::NewGroup() {
  Execute(std::make_unique<TNewGroupTransaction>(this, FActiveGroup));
}

void TAppDocument::RenameGroup(const std::string& newName) {
  Execute(std::make_unique<TRenameGroupTransaction>(this, FActiveGroup, newName));
}

void TAppDocument::TagGroup(std::uint8_t newTag) {
  Execute(std::make_unique<TTagGroupTransaction>(this, FActiveGroup, newTag));
}

void TAppDocument::DeleteGroup() {
  Execute(std::make_unique<TDeleteGroupTransaction>(this, FActiveGroup));
}

void TAppDocument::MoveGroupUp() {
  Execute(std::make_unique<TMoveGroupUpTransaction>(this, FActiveGroup));
}

void TAppDocument::MoveGroupDown() {
  Execute(std::make_unique<TMoveGroupDownTransaction>(this, FActiveGroup));
}

void TAppDocument::DragGroup(std::int32_t targetGroup, bool duplicate) {
  Execute(std::make_unique<TDragGroupTransaction>(this, FActiveGroup, targetGroup, duplicate));
}

void TAppDocument::CutGroup() {
  Execute(std::make_unique<TCutGroupTransaction>(this, FActiveGroup));
}

void TAppDocument::CopyGroup() {
  Execute(std::make_unique<TCopyGroupTransaction>(this, FActiveGroup));
}

void TAppDocument::PasteGroup() {
  Execute(std::make_unique<TPasteGroupTransaction>(this, FActiveGroup));
}
