/*
 * Plain implementations of the model's services, and the fallback set that fills in any service a
 * document was not given. The memory clipboard holds one map of format name to bytes, which each
 * setter empties first, so a block and text never sit side by side. The settings start with the
 * program's defaults and read everything as integers. WithFallbacks copies a service set and
 * points each null entry at a function-local static instance, created on first use and shared by
 * every caller afterwards.
 */
#include "Services.h"

#include <chrono>

#include "Document.h"

// Clearing first drops any block set earlier, so a later HasFormat for that block is false.
void TMemoryClipboard::SetText(const std::string& cp1250) {
  Formats.clear();
  Formats["text/plain"] = cp1250;
}

std::optional<std::string> TMemoryClipboard::Text() const {
  return Block("text/plain");
}

void TMemoryClipboard::SetBlock(const std::string& format, const std::string& bytes) {
  Formats.clear();
  Formats[format] = bytes;
}

std::optional<std::string> TMemoryClipboard::Block(const std::string& format) const {
  auto it = Formats.find(format);
  if (it == Formats.end()) return std::nullopt;
  return it->second;
}

bool TMemoryClipboard::HasFormat(const std::string& format) const {
  return Formats.count(format) != 0;
}

TMapSettings::TMapSettings() {
  SetBool("ConfirmPageDeletion", true);
  SetBool("ConfirmFolderDeletion", true);
  Set("UndoLimit", 100);
  SetBool("ResetUndoAfterSave", false);
}

// Only numbers count: a stored "true" reads as 0, so it is false.
bool TMapSettings::GetBool(const std::string& key) const {
  return GetInt(key) != 0;
}

// A missing key or unreadable value gives 0. std::stol reads a leading number, so "12abc" gives
// 12, while "abc" throws and lands in the catch.
std::int32_t TMapSettings::GetInt(const std::string& key) const {
  auto it = Values.find(key);
  if (it == Values.end()) return 0;
  try {
    return static_cast<std::int32_t>(std::stol(it->second));
  } catch (...) {
    return 0;
  }
}

std::string TMapSettings::GetString(const std::string& key) const {
  auto it = Values.find(key);
  return it == Values.end() ? std::string() : it->second;
}

std::uint32_t TSteadyTicks::TickCount() const {
  using namespace std::chrono;
  // The milliseconds are cut to their low 32 bits, so the count wraps after 2^32 ms, about 49.7
  // days.
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(ms);
}

namespace {

// Without the lock library nothing is opened or sealed; the document says why.
class TNoLock : public IDocumentLock {
 public:
  // Never calls the read callback, so nothing from the file reaches the document before the error.
  std::shared_ptr<const IDocumentKey> Open(const std::string& fileName,
                                           const std::function<void(INativeParts&)>&) override {
    throw EDocumentError(FormatMsg("Soubor \"%s\" je zamčený heslem a zde jej nelze otevřít.", fileName));
  }
  std::unique_ptr<ISealedWriter> Seal(const std::string& fileName, const IDocumentKey&) override {
    throw EDocumentError(FormatMsg("Soubor \"%s\" nelze zde uložit zamčený heslem.", fileName));
  }
};

}  // namespace

// Only null entries are replaced; supplied services are kept. The fallback prompts answer No to
// every question.
TServices TServices::WithFallbacks() const {
  static TFixedPrompts prompts(TMsgResult::No);
  static TMemoryClipboard clipboard;
  static TMapSettings settings;
  static TSteadyTicks ticks;
  static TNoLock lock;
  TServices s = *this;
  if (!s.Prompts) s.Prompts = &prompts;
  if (!s.Clipboard) s.Clipboard = &clipboard;
  if (!s.Settings) s.Settings = &settings;
  if (!s.Ticks) s.Ticks = &ticks;
  if (!s.Lock) s.Lock = &lock;
  return s;
}
