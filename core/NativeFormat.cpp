#include "NativeFormat.h"

#include <cstring>
#include <memory>

#include "AppDocument.h"
#include "BinaryFile.h"
#include "RecordIO.h"

namespace {

constexpr std::string_view NativeMagic = "KVFF0106";
constexpr std::int32_t NativeVersion = 65536;

template <class Source>
[[noreturn]] void Damaged(const Source& file) {
  throw EDocumentError(FormatMsg(DamagedDocumentMsg, file.FileName()));
}

// A locked file's native bytes, opened in memory, read as the file reader reads.
class TMemorySource {
 public:
  TMemorySource(const std::string& fileName, std::string_view bytes)
      : FFileName(fileName), FBytes(bytes) {}
  const std::string& FileName() const { return FFileName; }
  std::uint8_t ReadByte() { return static_cast<std::uint8_t>(ReadView(1)[0]); }
  std::int32_t ReadInteger() { return DecodeLittleEndian(ReadView(4).data()); }
  std::string_view ReadView(std::int32_t count) {
    if (count <= 0) return {};
    if (static_cast<std::size_t>(count) > FBytes.size() - FPos) throw ReadBeyondEndError();
    std::string_view view = FBytes.substr(FPos, static_cast<std::size_t>(count));
    FPos += view.size();
    return view;
  }
  void Commit() {}

 private:
  const std::string& FFileName;
  std::string_view FBytes;
  std::size_t FPos = 0;
};

// The records are read field by field straight from the file's buffer: each field is set as it
// arrives, and a text is copied once, into its object.
template <class Source>
std::string_view ReadName(Source& file) {
  return file.ReadView(file.ReadByte());
}

template <class Source>
std::string_view ReadText(Source& file) {
  std::int32_t length = file.ReadInteger();
  if (length < 0) Damaged(file);
  return file.ReadView(length);
}

// Everything after the magic.
template <class Source>
void ReadNativeContent(Source& file, TAppDocument& document) {
  if (file.ReadInteger() != NativeVersion)
    throw EDocumentError(FormatMsg(WrongVersionMsg, document.FileName()));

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

}  // namespace

void ReadLockedDocument(TAppDocument& document, const std::function<void()>& clear) {
  std::shared_ptr<const IDocumentKey> key =
      document.Services().Lock->Open(document.FileName(), [&](std::string_view native) {
        clear();
        TMemorySource source(document.FileName(), native);
        if (source.ReadView(static_cast<std::int32_t>(NativeMagic.size())) != NativeMagic)
          Damaged(source);
        ReadNativeContent(source, document);
      });
  document.SetLockKey(std::move(key));
}

bool IsLockedFile(const std::string& fileName) {
  try {
    TBinaryFile file(fileName, bmRead);
    return file.Remaining() >= static_cast<std::int64_t>(LockedMagic.size()) &&
           file.ReadView(static_cast<std::int32_t>(LockedMagic.size())) == LockedMagic;
  } catch (const std::exception&) {
    return false;
  }
}

void ReadNativeDocument(TAppDocument& document) {
  TBinaryFile file(document.FileName(), bmRead);
  const std::string_view magic = file.ReadView(static_cast<std::int32_t>(NativeMagic.size()));
  if (magic == LockedMagic) {
    file.Commit();
    ReadLockedDocument(document, [] {});
    return;
  }
  if (magic != NativeMagic) Damaged(file);
  ReadNativeContent(file, document);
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

namespace {

// Hands the native bytes to a sealed writer in blocks, not field by field. The block is wiped
// when done: it held plain text of a locked document.
class TSealedSink {
 public:
  explicit TSealedSink(ISealedWriter& to) : FTo(to), FBuffer(new char[Capacity]) {}
  ~TSealedSink() {
    volatile char* bytes = FBuffer.get();
    for (std::size_t i = 0; i < Capacity; ++i) bytes[i] = 0;
  }
  TSealedSink(const TSealedSink&) = delete;
  TSealedSink& operator=(const TSealedSink&) = delete;
  void WriteByte(std::uint8_t value) {
    if (FSize == Capacity) Flush();
    FBuffer[FSize++] = static_cast<char>(value);
  }
  void WriteInteger(std::int32_t value) {
    char bytes[4];
    EncodeLittleEndian(value, bytes);
    WriteString({bytes, 4});
  }
  void WriteString(std::string_view bytes) {
    if (bytes.size() > Capacity - FSize) {
      Flush();
      if (bytes.size() >= Capacity) {
        FTo.Write(bytes);
        return;
      }
    }
    if (!bytes.empty()) std::memcpy(FBuffer.get() + FSize, bytes.data(), bytes.size());
    FSize += bytes.size();
  }
  void Flush() {
    if (FSize > 0) FTo.Write({FBuffer.get(), FSize});
    FSize = 0;
  }

 private:
  static constexpr std::size_t Capacity = 64 * 1024;
  ISealedWriter& FTo;
  std::unique_ptr<char[]> FBuffer;
  std::size_t FSize = 0;
};

}  // namespace

void WriteNativeDocument(TAppDocument& document) {
  if (const std::shared_ptr<const IDocumentKey>& key = document.LockKey()) {
    std::unique_ptr<ISealedWriter> writer = document.Services().Lock->Seal(document.FileName(), *key);
    TSealedSink sink(*writer);
    WriteNativeContent(sink, document);
    sink.Flush();
    writer->Commit();
    return;
  }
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
