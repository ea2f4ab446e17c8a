// The eight text transactions: typing, automatic and explicit insertion, replacement, deletion,
// cut, copy and paste in the text of one item (a page, or a group's own text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/SysErrors.h"
#include "undo/Transaction.h"

// A broken promise of a caller: a text transaction built while no group is active.
class EAssertionFailed : public Exception {
 public:
  using Exception::Exception;
};

// The item is the page at (Group, Page), or the group at Group when Page is -1. Offsets and
// lengths count bytes of the item's CP1250 text.
class TTextTransaction : public TTransaction {
 public:
  std::int32_t Group() const { return FGroup; }
  std::int32_t Page() const { return FPage; }
  std::int32_t Position() const { return FPosition; }
  std::int32_t Length() const { return FLength; }

  bool Redo() override;

 protected:
  TTextTransaction(TAppDocument* document, std::int32_t group, std::int32_t page,
                   std::int32_t position, std::int32_t length);

  const std::string& ItemText() const;
  // The Count bytes from Start, or an empty string when the range does not lie in the text.
  std::string ItemTextRange(std::int32_t start, std::int32_t count) const;
  bool RangeInText(std::int32_t start, std::int32_t count) const;
  // In place, so a keystroke in a long text does not copy the whole text.
  void ReplaceItemText(std::int32_t start, std::int32_t count, std::string_view sub);
  void SetItemSelection(std::int32_t start, std::int32_t length);
  void ActivateItem();
  // The name, a space and Text quoted, shortened by ShortenText (UTF-8).
  std::string Describe(const std::string& text) const;

  std::int32_t FGroup;
  std::int32_t FPage;
  std::int32_t FPosition;
  std::int32_t FLength;
};

// Puts NewText in place of the Length bytes from Position; OldText keeps what was there.
class TReplacingTextTransaction : public TTextTransaction {
 public:
  // Public so the concrete classes inherit it; the class itself stays abstract.
  TReplacingTextTransaction(TAppDocument* document, std::int32_t group, std::int32_t page,
                            std::int32_t position, std::int32_t length, std::string newText);
  const std::string& NewText() const { return FNewText; }
  const std::string& OldText() const { return FOldText; }

  std::string GetDescription() const override { return Describe(FNewText); }
  bool Perform() override;
  bool Undo() override;

 protected:
  std::string FNewText;
  std::string FOldText;
};

class TTypeTextTransaction final : public TReplacingTextTransaction {
 public:
  using TReplacingTextTransaction::TReplacingTextTransaction;
  std::string GetName() const override { return "Psaní"; }
  // Takes over the keystroke that follows this run; the run stays one undo step.
  void AppendRun(const TTypeTextTransaction& next);
};

class TAutoCompleteTransaction final : public TReplacingTextTransaction {
 public:
  using TReplacingTextTransaction::TReplacingTextTransaction;
  std::string GetName() const override { return "Automatické vložení"; }
};

class TInsertTextTransaction final : public TReplacingTextTransaction {
 public:
  using TReplacingTextTransaction::TReplacingTextTransaction;
  std::string GetName() const override { return "Vložení"; }
};

class TReplaceTextTransaction final : public TReplacingTextTransaction {
 public:
  using TReplacingTextTransaction::TReplacingTextTransaction;
  std::string GetName() const override { return "Náhrada"; }
  std::string GetDescription() const override;
};

// Pastes the clipboard's plain text as it was when the transaction was built (nothing when
// the clipboard held no text).
class TPasteTextTransaction final : public TReplacingTextTransaction {
 public:
  TPasteTextTransaction(TAppDocument* document, std::int32_t group, std::int32_t page,
                        std::int32_t position, std::int32_t length);
  std::string GetName() const override { return "Vložení"; }
};

// Position is where the removed range starts, except for Backspace, where it is the caret
// before the key, i.e. where the range ends.
class TDeleteTextTransaction final : public TTextTransaction {
 public:
  TDeleteTextTransaction(TAppDocument* document, std::int32_t group, std::int32_t page,
                         std::int32_t position, std::int32_t length, TDeleteKind kind);
  const std::string& DeletedText() const { return FDeletedText; }
  TDeleteKind Kind() const { return FKind; }

  std::string GetName() const override { return "Vymazání"; }
  std::string GetDescription() const override { return Describe(FDeletedText); }
  bool Perform() override;
  bool Undo() override;

  // Runs of Backspace presses grow to the left, runs of Delete presses to the right.
  void ExtendBackward(const TDeleteTextTransaction& next);
  void ExtendForward(const TDeleteTextTransaction& next);

 private:
  bool KnownKind() const { return FKind <= dkSelection; }
  // Start of the removed range in the text before the deletion.
  std::int32_t RangeStart() const;

  std::string FDeletedText;
  TDeleteKind FKind;
};

// Cut and copy: the selection of Length bytes from Position.
class TSelectionTextTransaction : public TTextTransaction {
 public:
  TSelectionTextTransaction(TAppDocument* document, std::int32_t group, std::int32_t page,
                            std::int32_t position, std::int32_t length);
  const std::string& SelectedText() const { return FSelectedText; }
  std::string GetDescription() const override { return Describe(FSelectedText); }

 protected:
  void PutSelectionOnClipboard() const;

  std::string FSelectedText;
};

class TCutTextTransaction final : public TSelectionTextTransaction {
 public:
  using TSelectionTextTransaction::TSelectionTextTransaction;
  std::string GetName() const override { return "Vyjmutí"; }
  bool Perform() override;
  bool Undo() override;
};

// Recorded although it changes no text, so that the undo list shows it and its undo brings
// the selection back.
class TCopyTextTransaction final : public TSelectionTextTransaction {
 public:
  using TSelectionTextTransaction::TSelectionTextTransaction;
  std::string GetName() const override { return "Kopírování"; }
  bool Perform() override;
  bool Undo() override;
};
