// The application document: the groups, the active item, the undo history, the print settings,
// and opening and saving by file extension.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../undo/Transaction.h"
#include "DiskStamp.h"
#include "Document.h"
#include "Services.h"

class TAppDocument;

class IDocumentListener {
 public:
  virtual ~IDocumentListener() = default;
  virtual void ActiveChanged(TAppDocument* document) = 0;
  virtual void StructureChanging(TAppDocument* document) = 0;
  virtual void StructureChanged(TAppDocument* document) = 0;
  virtual void DocumentOperationBegin(TAppDocument* document) = 0;
  virtual void DocumentOperationEnd(TAppDocument* document) = 0;
};

extern IDocumentListener* DefaultDocumentListener;

// A font description for printing; the printing code turns it into a real font.
struct TFontSpec {
  std::string Name = "Tahoma";
  std::int32_t Size = 10;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::uint32_t Color = 0;  // 0x00BBGGRR, black
};

// Whole-document operation in progress.
enum TDocumentOperation : std::uint8_t { opNone = 0, opNew = 1, opLoad = 2, opSave = 3 };

// Never a valid index: stored into ActiveGroup / ActivePage so the next setter call announces.
inline constexpr std::int32_t ForceIndex = 2147483647;

// A file of this name is written in the native format, the only one that can be locked.
bool IsNativeFileName(const std::string& fileName);

class TAppDocument : public TDocument {
 public:
  explicit TAppDocument(const TServices& services = {});
  ~TAppDocument() override;
  const char* ClassName() const override { return "TAppDocument"; }

  // ---- The active item ----
  std::int32_t ActiveGroup() const { return FActiveGroup; }
  std::int32_t ActivePage() const { return FActivePage; }
  void SetActiveGroup(std::int32_t group);
  void SetActivePage(std::int32_t page);
  void SetActive(std::int32_t group, std::int32_t page);
  // Stores ForceIndex directly, so the next setter announces even an unchanged index.
  void ForceActiveGroup() { FActiveGroup = ForceIndex; }
  void ForceActivePage() { FActivePage = ForceIndex; }
  // The active group and page as objects (nullptr when none).
  TZBDGroup* ActiveGroupObject() const;
  TZBDPage* ActivePageObject() const;
  // The active item's text and remembered selection; nothing when no item is active.
  const std::string& ActiveText() const;
  std::int32_t ActiveSelStart() const;
  std::int32_t ActiveSelLength() const;
  // Through the item's own setters, so its listener hears of it.
  void SetActiveSelection(std::int32_t start, std::int32_t length);

  IDocumentListener* Listener() const { return FListener; }
  void SetListener(IDocumentListener* listener) { FListener = listener; }
  TZBDGroups& Groups() { return FGroups; }
  const TZBDGroups& Groups() const { return FGroups; }

  const TServices& Services() const { return FServices; }
  void SetServices(const TServices& services) { FServices = services.WithFallbacks(); }

  // ---- Locking (the lock service makes the key) ----
  // A document with a key is saved locked in the native format; the other formats stay plain.
  // Loading sets it from the file and a new document has none.
  bool Locked() const { return FLockKey != nullptr; }
  const std::shared_ptr<const IDocumentKey>& LockKey() const { return FLockKey; }
  void SetLockKey(std::shared_ptr<const IDocumentKey> key) { FLockKey = std::move(key); }

  // ---- Print settings (the print dialog fills them before every job) ----
  std::int32_t LeftMargin = 20;
  std::int32_t TopMargin = 20;
  std::int32_t RightMargin = 20;
  std::int32_t BottomMargin = 20;
  std::int32_t PrinterIndex = -1;  // the default printer
  std::int32_t PrintRange = 0;     // 0 whole document, 1 the active item
  std::int32_t Copies = 1;
  TFontSpec TitleFont{"Tahoma", 12, true};
  TFontSpec TextFont{"Tahoma", 10, false};
  // Printing needs the toolkit; the printing code installs the operation here.
  std::function<void(TAppDocument&)> PrintHandler;

  std::uint32_t LastFileTick() const { return FLastFileTick; }
  // The file was changed by someone else since this document last read or wrote it: its time or
  // size differ from what they were then. False when no read or write is remembered, or when the
  // file is gone (nothing would be overwritten).
  bool FileChangedOnDisk() const;
  // What FileChangedOnDisk compares with; a document restored from a copy takes the stamp its
  // file had when the copy was made, so a change made since is still noticed.
  const std::optional<TDiskStamp>& DiskStamp() const { return FDiskStamp; }
  void SetDiskStamp(std::optional<TDiskStamp> stamp) { FDiskStamp = std::move(stamp); }
  TDocumentOperation Operation() const { return FOperation; }

  // ---- Whole-document operations ----
  void NewDocument() override;
  void LoadDocument() override;
  // False after a load that failed before it changed anything (a locked file whose password
  // was not given, or whose bytes did not check out): the document is still the one it was.
  bool LoadTouched() const { return FLoadTouched; }
  void SaveDocument() override;
  void Print() override;

  // ---- The history ----
  // Runs and records T; takes ownership whatever happens.
  void Execute(std::unique_ptr<TTransaction> transaction);
  void Undo();
  void Redo();
  bool CanUndo() const { return !FUndoList.empty(); }
  bool CanRedo() const { return !FRedoList.empty(); }
  void ClearUndo();
  void ClearRedo();
  std::string UndoName() const;
  std::string RedoName() const;
  // Position 0 of the undo list is the most recent; the last redo entry is the most recent.
  const std::deque<std::unique_ptr<TTransaction>>& UndoList() const { return FUndoList; }
  const std::vector<std::unique_ptr<TTransaction>>& RedoList() const { return FRedoList; }
  static bool IsStructuralTransaction(const TTransaction& transaction);

  // ---- Convenience operations: one transaction each, on the active item ----
  void TypeText(std::int32_t selStart, std::int32_t selLength, const std::string& text);
  void AutoComplete(std::int32_t selStart, std::int32_t selLength, const std::string& text);
  void InsertText(std::int32_t selStart, std::int32_t selLength, const std::string& text);
  void ReplaceText(std::int32_t selStart, std::int32_t selLength, const std::string& text);
  void DeleteText(std::int32_t selStart, std::int32_t selLength, TDeleteKind kind);
  void CutText(std::int32_t selStart, std::int32_t selLength);
  void CopyText(std::int32_t selStart, std::int32_t selLength);
  void PasteText(std::int32_t selStart, std::int32_t selLength);
  void NewPage();
  void RenamePage(const std::string& newName);
  void DeletePage();
  void MovePageUp();
  void MovePageDown();
  void DragPage(std::int32_t targetGroup, std::int32_t targetPage, bool duplicate);
  void CutPage();
  void CopyPage();
  void PastePage();
  void NewGroup();
  void RenameGroup(const std::string& newName);
  void TagGroup(std::uint8_t newTag);
  void DeleteGroup();
  void MoveGroupUp();
  void MoveGroupDown();
  void DragGroup(std::int32_t targetGroup, bool duplicate);
  void CutGroup();
  void CopyGroup();
  void PasteGroup();

 private:
  class TOperationScope;
  std::int32_t FActiveGroup = -1;
  std::int32_t FActivePage = -1;
  IDocumentListener* FListener;
  TZBDGroups FGroups;
  TServices FServices;
  std::shared_ptr<const IDocumentKey> FLockKey;
  std::optional<TDiskStamp> FDiskStamp;
  void RememberDiskStamp();
  std::uint32_t FLastFileTick = 0;
  TDocumentOperation FOperation = opNone;
  bool FLoadTouched = true;
  std::deque<std::unique_ptr<TTransaction>> FUndoList;
  std::vector<std::unique_ptr<TTransaction>> FRedoList;
};
