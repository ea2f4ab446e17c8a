/*
 * Implements the text transactions, which edit one item's text in place and keep the bytes each
 * change replaced or removed. Every step resolves its item through Group and Page on each call, so
 * it never holds a pointer into the document. Perform assumes the item is already active, and Undo
 * activates it itself. Each Perform and Undo first checks its range against the current text and
 * refuses, changing nothing, when the range falls outside it.
 */
#include "undo/Tr_Text.h"

#include "core/AppDocument.h"
#include "core/Cp1250.h"

namespace {
// The text is shortened while still in CP1250, one byte per character, so the cut cannot split a
// UTF-8 sequence.
std::string Quoted(const std::string& text) {
  return "\"" + Cp1250ToUtf8(ShortenText(text)) + "\"";
}
}  // namespace

// ---- TTextTransaction ----

TTextTransaction::TTextTransaction(TAppDocument* document, std::int32_t group, std::int32_t page,
                                   std::int32_t position, std::int32_t length)
    : TTransaction(document), FGroup(group), FPage(page), FPosition(position), FLength(length) {
  // Page -1 is accepted here, because it selects the group's own text; only a missing group is
  // refused.
  if (group == -1) throw EAssertionFailed("Assertion failed: a text edit needs an active group");
}

// Perform does not activate the item, so Redo activates it first and the change and its caret
// appear in that item.
bool TTextTransaction::Redo() {
  ActivateItem();
  return Perform();
}

const std::string& TTextTransaction::ItemText() const {
  TZBDGroup* group = Document()->Groups().Items(FGroup);
  return FPage == -1 ? group->Text() : group->Pages().Items(FPage)->Text();
}

bool TTextTransaction::RangeInText(std::int32_t start, std::int32_t count) const {
  return start >= 0 && count >= 0 &&
         static_cast<std::int64_t>(start) + count <= static_cast<std::int64_t>(ItemText().size());
}

std::string TTextTransaction::ItemTextRange(std::int32_t start, std::int32_t count) const {
  if (!RangeInText(start, count)) return {};
  return ItemText().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}

void TTextTransaction::ReplaceItemText(std::int32_t start, std::int32_t count,
                                       std::string_view sub) {
  TZBDGroup* group = Document()->Groups().Items(FGroup);
  if (FPage == -1)
    group->ReplaceTextRange(start, count, sub);
  else
    group->Pages().Items(FPage)->ReplaceTextRange(start, count, sub);
}

void TTextTransaction::SetItemSelection(std::int32_t start, std::int32_t length) {
  TZBDGroup* group = Document()->Groups().Items(FGroup);
  if (FPage == -1) {
    group->SetSelStart(start);
    group->SetSelLength(length);
  } else {
    TZBDPage* page = group->Pages().Items(FPage);
    page->SetSelStart(start);
    page->SetSelLength(length);
  }
}

void TTextTransaction::ActivateItem() {
  Document()->SetActive(FGroup, FPage);
}

std::string TTextTransaction::Describe(const std::string& text) const {
  return GetName() + " " + Quoted(text);
}

// ---- The replacing family ----

TReplacingTextTransaction::TReplacingTextTransaction(TAppDocument* document, std::int32_t group,
                                                     std::int32_t page, std::int32_t position,
                                                     std::int32_t length, std::string newText)
    : TTextTransaction(document, group, page, position, length),
      FNewText(std::move(newText)),
      FOldText(ItemTextRange(position, length)) {}

// A range outside the text would garble the text and its undo; such a step is refused.
bool TReplacingTextTransaction::Perform() {
  if (!RangeInText(FPosition, FLength)) return false;
  ReplaceItemText(FPosition, FLength, FNewText);
  // The caret goes after the inserted bytes; for example, position 4 with three new bytes puts it
  // at 7, with nothing selected.
  SetItemSelection(FPosition + static_cast<std::int32_t>(FNewText.size()), 0);
  return true;
}

bool TReplacingTextTransaction::Undo() {
  const auto inserted = static_cast<std::int32_t>(FNewText.size());
  // The text now holds NewText at Position, so that is the range to check and put OldText back
  // into.
  if (!RangeInText(FPosition, inserted)) return false;
  ActivateItem();
  ReplaceItemText(FPosition, inserted, FOldText);
  // The replaced range comes back selected, with Length bytes from Position.
  SetItemSelection(FPosition, FLength);
  return true;
}

void TTypeTextTransaction::AppendRun(const TTypeTextTransaction& next) {
  FNewText += next.FNewText;
  FOldText += next.FOldText;
  // The next keystroke's replaced length is added, so Length still covers all of OldText.
  FLength += next.FLength;
}

std::string TReplaceTextTransaction::GetDescription() const {
  return GetName() + " " + Quoted(FOldText) + " za " + Quoted(FNewText);
}

namespace {
std::string ClipboardText(TAppDocument* document) {
  // No text on the clipboard yields an empty string, so pasting over a selection then only removes
  // the selection.
  return document->Services().Clipboard->Text().value_or(std::string());
}
}  // namespace

TPasteTextTransaction::TPasteTextTransaction(TAppDocument* document, std::int32_t group,
                                             std::int32_t page, std::int32_t position,
                                             std::int32_t length)
    : TReplacingTextTransaction(document, group, page, position, length, ClipboardText(document)) {}

// ---- TDeleteTextTransaction ----

TDeleteTextTransaction::TDeleteTextTransaction(TAppDocument* document, std::int32_t group,
                                               std::int32_t page, std::int32_t position,
                                               std::int32_t length, TDeleteKind kind)
    : TTextTransaction(document, group, page, position, length), FKind(kind) {
  // An unknown kind keeps no deleted text, and both Perform and Undo then refuse.
  if (KnownKind()) FDeletedText = ItemTextRange(RangeStart(), length);
}

std::int32_t TDeleteTextTransaction::RangeStart() const {
  // For Backspace at caret 10 with length 3, the range starts at 7 and covers bytes 7 to 9.
  return FKind == dkBackward ? FPosition - FLength : FPosition;
}

bool TDeleteTextTransaction::Perform() {
  if (!KnownKind() || !RangeInText(RangeStart(), FLength)) return false;
  ReplaceItemText(RangeStart(), FLength, {});
  SetItemSelection(RangeStart(), 0);
  return true;
}

bool TDeleteTextTransaction::Undo() {
  // A zero count only checks that the insertion point still lies within the text.
  if (!KnownKind() || !RangeInText(RangeStart(), 0)) return false;
  ActivateItem();
  ReplaceItemText(RangeStart(), 0, FDeletedText);
  // Backspace and Delete bring the caret back to where the run started; a removed
  // selection comes back selected.
  SetItemSelection(FPosition, FKind == dkSelection ? FLength : 0);
  return true;
}

void TDeleteTextTransaction::ExtendBackward(const TDeleteTextTransaction& next) {
  // The next Backspace removed the bytes just before this run, so they go in front; Position stays
  // put and RangeStart moves left, e.g. 10 with length 2 starts at 8.
  FDeletedText.insert(0, next.FDeletedText);
  FLength += next.FLength;
}

void TDeleteTextTransaction::ExtendForward(const TDeleteTextTransaction& next) {
  // The next Delete at the same position removed the byte that followed this run's text, so it
  // goes at the end.
  FDeletedText += next.FDeletedText;
  FLength += next.FLength;
}

// ---- Cut and copy ----

TSelectionTextTransaction::TSelectionTextTransaction(TAppDocument* document, std::int32_t group,
                                                     std::int32_t page, std::int32_t position,
                                                     std::int32_t length)
    : TTextTransaction(document, group, page, position, length),
      FSelectedText(ItemTextRange(position, length)) {}

void TSelectionTextTransaction::PutSelectionOnClipboard() const {
  Document()->Services().Clipboard->SetText(FSelectedText);
}

bool TCutTextTransaction::Perform() {
  if (!RangeInText(FPosition, FLength)) return false;
  ReplaceItemText(FPosition, FLength, {});
  // The clipboard receives the text captured at construction, not a fresh read of the item.
  PutSelectionOnClipboard();
  SetItemSelection(FPosition, 0);
  return true;
}

bool TCutTextTransaction::Undo() {
  if (!RangeInText(FPosition, 0)) return false;
  ActivateItem();
  ReplaceItemText(FPosition, 0, FSelectedText);
  SetItemSelection(FPosition, FLength);
  return true;
}

bool TCopyTextTransaction::Perform() {
  if (!RangeInText(FPosition, FLength)) return false;
  PutSelectionOnClipboard();
  SetItemSelection(FPosition, FLength);
  return true;
}

bool TCopyTextTransaction::Undo() {
  // Undo only reactivates the item and restores the selection; the clipboard keeps the copied
  // text.
  ActivateItem();
  SetItemSelection(FPosition, FLength);
  return true;
}
