#include "NativeFormat.h"

#include <cstring>

#include "AppDocument.h"
#include "BinaryFile.h"
#include "RecordIO.h"

namespace {

constexpr std::string_view NativeMagic = "KVFF0106";
constexpr std::int32_t NativeVersion = 65536;
constexpr const char* BadFormatMsg = "Soubor \"%s\" má chybný formát nebo je poškozen.";
constexpr const char* BadVersionMsg = "Soubor \"%s\" má chybné číslo verze.";

[[noreturn]] void Damaged(const TBinaryFile& file) {
  throw EDocumentError(FormatMsg(BadFormatMsg, file.FileName()));
}

// The records are read field by field straight from the file's buffer: each field is set as it
// arrives, and a text is copied once, into its object.
std::string_view ReadName(TBinaryFile& file) {
  return file.ReadView(file.ReadByte());
}

std::string_view ReadText(TBinaryFile& file) {
  std::int32_t length = file.ReadInteger();
  if (length < 0) Damaged(file);
  return file.ReadView(length);
}

}  // namespace

void ReadNativeDocument(TAppDocument& document) {
  TBinaryFile file(document.FileName(), bmRead);
  if (file.ReadView(static_cast<std::int32_t>(NativeMagic.size())) != NativeMagic) Damaged(file);
  if (file.ReadInteger() != NativeVersion)
    throw EDocumentError(FormatMsg(BadVersionMsg, document.FileName()));

  TZBDGroups& groups = document.Groups();
  const std::int32_t groupCount = file.ReadInteger();
  for (std::int32_t g = 0; g < groupCount; ++g) {
    // The group is in the document before its fields arrive; a file that ends inside it leaves
    // it there with what was complete.
    groups.Add(std::make_unique<TZBDGroup>());
    TZBDGroup& group = *groups.Items(groups.Count() - 1);
    group.SetName(ReadName(file));
    group.SetExpanded(file.ReadByte() != 0);
    group.SetTag(file.ReadByte());
    group.SetText(ReadText(file));
    group.SetSelStart(file.ReadInteger());
    group.SetSelLength(file.ReadInteger());
    const std::int32_t pageCount = file.ReadInteger();
    for (std::int32_t p = 0; p < pageCount; ++p) {
      auto page = std::make_unique<TZBDPage>();
      page->SetName(ReadName(file));
      page->SetText(ReadText(file));
      page->SetSelStart(file.ReadInteger());
      page->SetSelLength(file.ReadInteger());
      group.Pages().Add(std::move(page));
    }
  }

  // Both indices are read before either is applied, so a file cut between them leaves nothing
  // active. Indices outside the lists are not applied.
  const std::int32_t activeGroup = file.ReadInteger();
  const std::int32_t activePage = file.ReadInteger();
  file.Commit();
  if (activeGroup < 0 || activeGroup >= groups.Count()) return;
  document.SetActiveGroup(activeGroup);
  if (activePage >= 0 && activePage < groups.Items(activeGroup)->Pages().Count())
    document.SetActivePage(activePage);
}

namespace {

template <class Sink>
void WriteNativeContent(Sink& out, const TAppDocument& document) {
  out.WriteString(NativeMagic);
  out.WriteInteger(NativeVersion);
  const TZBDGroups& groups = document.Groups();
  out.WriteInteger(groups.Count());
  for (std::int32_t g = 0; g < groups.Count(); ++g) WriteGroupRecord(out, *groups.Items(g));
  out.WriteInteger(document.ActiveGroup());
  out.WriteInteger(document.ActivePage());
}

class TByteCounter {
 public:
  void WriteByte(std::uint8_t) { ++Size; }
  void WriteInteger(std::int32_t) { Size += 4; }
  void WriteString(std::string_view bytes) { Size += bytes.size(); }
  std::size_t Size = 0;
};

// Copies while the bytes fit and counts on after that, so that one pass tells a caller whose
// block was too small how large it must be.
class TMemoryWriter {
 public:
  TMemoryWriter(char* to, std::size_t capacity) : FTo(to), FCapacity(capacity) {}
  void WriteByte(std::uint8_t value) {
    if (Size < FCapacity) FTo[Size] = static_cast<char>(value);
    ++Size;
  }
  void WriteInteger(std::int32_t value) {
    if (Size <= FCapacity && FCapacity - Size >= 4) EncodeLittleEndian(value, FTo + Size);
    Size += 4;
  }
  void WriteString(std::string_view bytes) {
    if (Size <= FCapacity && FCapacity - Size >= bytes.size() && !bytes.empty())
      std::memcpy(FTo + Size, bytes.data(), bytes.size());
    Size += bytes.size();
  }
  std::size_t Size = 0;

 private:
  char* FTo;
  std::size_t FCapacity;
};

}  // namespace

void WriteNativeDocument(TAppDocument& document) {
  TBinaryFile file(document.FileName(), bmWrite);
  WriteNativeContent(file, document);
  file.Commit();
}

std::size_t NativeDocumentSize(const TAppDocument& document) {
  TByteCounter counter;
  WriteNativeContent(counter, document);
  return counter.Size;
}

std::size_t WriteNativeDocumentTo(const TAppDocument& document, char* to, std::size_t capacity) {
  TMemoryWriter writer(to, capacity);
  WriteNativeContent(writer, document);
  return writer.Size;
}
