#include "AppDocument.h"

#include <filesystem>
#include <system_error>

#include "ForeignFormats.h"
#include "NativeFormat.h"

IDocumentListener* DefaultDocumentListener = nullptr;

TAppDocument::TAppDocument(const TServices& services)
    : FListener(DefaultDocumentListener), FServices(services.WithFallbacks()) {}

TAppDocument::~TAppDocument() {
  // Transactions may hold pages and groups; they go before the document's own groups.
  ClearUndo();
  ClearRedo();
}

void TAppDocument::SetActiveGroup(std::int32_t group) {
  if (group == FActiveGroup) return;
  FActiveGroup = group;
  SetActivePage(-1);
  if (FListener) FListener->ActiveChanged(this);
}

void TAppDocument::SetActivePage(std::int32_t page) {
  if (page == FActivePage) return;
  FActivePage = page;
  if (page != -1) {
    if (TZBDGroup* group = ActiveGroupObject(); group && !group->Expanded())
      group->SetExpanded(true);
  }
  if (FListener) FListener->ActiveChanged(this);
}

void TAppDocument::SetActive(std::int32_t group, std::int32_t page) {
  if (group == FActiveGroup && page == FActivePage) return;
  FActiveGroup = group;
  FActivePage = page;
  if (FListener) FListener->ActiveChanged(this);
}

TZBDGroup* TAppDocument::ActiveGroupObject() const {
  if (FActiveGroup < 0 || FActiveGroup >= FGroups.Count()) return nullptr;
  return FGroups.Items(FActiveGroup);
}

TZBDPage* TAppDocument::ActivePageObject() const {
  TZBDGroup* group = ActiveGroupObject();
  if (!group || FActivePage < 0 || FActivePage >= group->Pages().Count()) return nullptr;
  return group->Pages().Items(FActivePage);
}

const std::string& TAppDocument::ActiveText() const {
  static const std::string none;
  if (TZBDPage* page = ActivePageObject()) return page->Text();
  if (TZBDGroup* group = ActiveGroupObject()) return group->Text();
  return none;
}

std::int32_t TAppDocument::ActiveSelStart() const {
  if (TZBDPage* page = ActivePageObject()) return page->SelStart();
  if (TZBDGroup* group = ActiveGroupObject()) return group->SelStart();
  return 0;
}

std::int32_t TAppDocument::ActiveSelLength() const {
  if (TZBDPage* page = ActivePageObject()) return page->SelLength();
  if (TZBDGroup* group = ActiveGroupObject()) return group->SelLength();
  return 0;
}

void TAppDocument::SetActiveSelection(std::int32_t start, std::int32_t length) {
  if (TZBDPage* page = ActivePageObject()) {
    page->SetSelStart(start);
    page->SetSelLength(length);
  } else if (TZBDGroup* group = ActiveGroupObject()) {
    group->SetSelStart(start);
    group->SetSelLength(length);
  }
}

// Sets Operation and announces the start; announces the end and resets Operation however the
// operation ends.
class TAppDocument::TOperationScope {
 public:
  TOperationScope(TAppDocument& document, TDocumentOperation operation) : FDocument(document) {
    FDocument.FOperation = operation;
    if (FDocument.FListener) FDocument.FListener->DocumentOperationBegin(&FDocument);
  }
  ~TOperationScope() {
    if (FDocument.FListener) FDocument.FListener->DocumentOperationEnd(&FDocument);
    FDocument.FOperation = opNone;
  }
  TOperationScope(const TOperationScope&) = delete;
  TOperationScope& operator=(const TOperationScope&) = delete;

 private:
  TAppDocument& FDocument;
};

namespace {
enum class TFormat { Native, Cvd, Text };

// Chosen by the exact, case-sensitive extension; anything else is the native format.
TFormat FormatOf(const std::string& fileName) {
  std::string ext = ExtractFileExt(fileName);
  if (ext == ".cvd") return TFormat::Cvd;
  if (ext == ".txt") return TFormat::Text;
  return TFormat::Native;
}
}  // namespace

void TAppDocument::NewDocument() {
  TOperationScope scope(*this, opNew);
  FDiskStamp.reset();
  FLockKey.reset();
  ClearUndo();
  ClearRedo();
  SetActiveGroup(-1);
  SetActivePage(-1);
  FGroups.Clear();
  for (int g = 1; g <= 4; ++g) {
    auto group = std::make_unique<TZBDGroup>();
    group->SetName("Skupina " + std::to_string(g));
    FGroups.Add(std::move(group));
  }
  const char* suffixes[2] = {"", "xxx"};
  for (int g = 0; g < 2; ++g) {
    for (int p = 1; p <= 4; ++p) {
      auto page = std::make_unique<TZBDPage>();
      page->SetName("Strana " + std::to_string(p) + suffixes[g]);
      FGroups.Items(g)->Pages().Add(std::move(page));
    }
  }
  SetActiveGroup(0);
  SetActivePage(0);
  FLastFileTick = FServices.Ticks->TickCount();
}

bool IsNativeFileName(const std::string& fileName) {
  return FormatOf(fileName) == TFormat::Native;
}

void TAppDocument::LoadDocument() {
  TOperationScope scope(*this, opLoad);
  FLoadTouched = false;
  const auto clear = [this] {
    FLoadTouched = true;
    ClearUndo();
    ClearRedo();
    SetActiveGroup(-1);
    SetActivePage(-1);
    FGroups.Clear();
    FDiskStamp.reset();
    FLockKey.reset();
  };
  // A locked notebook asks for its password first: the user who cancels, or whose file turns
  // out damaged, keeps the document as it was.
  if (FormatOf(FileName()) == TFormat::Native && IsLockedFile(FileName())) {
    ReadLockedDocument(*this, clear);
    RememberDiskStamp();
    FLastFileTick = FServices.Ticks->TickCount();
    return;
  }
  clear();
  switch (FormatOf(FileName())) {
    case TFormat::Cvd:
      ReadCvdDocument(*this);
      break;
    case TFormat::Text:
      ReadTextDocument(*this);
      break;
    case TFormat::Native:
      ReadNativeDocument(*this);
      break;
  }
  RememberDiskStamp();
  FLastFileTick = FServices.Ticks->TickCount();
}

void TAppDocument::SaveDocument() {
  TOperationScope scope(*this, opSave);
  switch (FormatOf(FileName())) {
    case TFormat::Cvd:
      WriteCvdDocument(*this);
      break;
    case TFormat::Text:
      WriteTextDocument(*this);
      break;
    case TFormat::Native:
      WriteNativeDocument(*this);
      break;
  }
  // Only a save that reached the disk gives up the undo history: a failed one keeps every step.
  if (FServices.Settings->GetBool("ResetUndoAfterSave")) ClearUndo();
  RememberDiskStamp();
  FLastFileTick = FServices.Ticks->TickCount();
}

void TAppDocument::RememberDiskStamp() {
  std::error_code error;
  const auto time = std::filesystem::last_write_time(FileName(), error);
  const auto size = error ? 0 : std::filesystem::file_size(FileName(), error);
  if (error) {
    FDiskStamp.reset();
    return;
  }
  FDiskStamp = TDiskStamp{FileName(), time.time_since_epoch().count(), size};
}

bool TAppDocument::FileChangedOnDisk() const {
  if (!FDiskStamp || FDiskStamp->Path != FileName()) return false;
  std::error_code error;
  const auto time = std::filesystem::last_write_time(FileName(), error);
  if (error) return false;
  const auto size = std::filesystem::file_size(FileName(), error);
  if (error) return false;
  return time.time_since_epoch().count() != FDiskStamp->Time || size != FDiskStamp->Size;
}

void TAppDocument::Print() {
  if (!PrintHandler) throw Exception("Printing is not available.");
  PrintHandler(*this);
}

// Entries go from the last position to the first.
void TAppDocument::ClearUndo() {
  while (!FUndoList.empty()) FUndoList.pop_back();
}

void TAppDocument::ClearRedo() {
  while (!FRedoList.empty()) FRedoList.pop_back();
}
