#include "NativeFormat.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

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

// A locked file's native bytes, read as the file reader reads, from the parts the lock service
// hands out. A field that lies across two parts is put together in a buffer of its own, which
// is wiped before it is given up, as the service wipes its parts.
class TPartsSource {
 public:
  TPartsSource(const std::string& fileName, INativeParts& parts) : FFileName(fileName), FParts(parts) {}
  ~TPartsSource() { Wipe(); }
  TPartsSource(const TPartsSource&) = delete;
  TPartsSource& operator=(const TPartsSource&) = delete;

  const std::string& FileName() const { return FFileName; }
  std::uint8_t ReadByte() { return static_cast<std::uint8_t>(ReadView(1)[0]); }
  std::int32_t ReadInteger() { return DecodeLittleEndian(ReadView(4).data()); }
  std::string_view ReadView(std::int32_t count) {
    if (count <= 0) return {};
    const auto n = static_cast<std::size_t>(count);
    if (n <= FPart.size()) return Take(n);
    // Across parts: what is left of this one, then as much of the next ones as it takes. The
    // buffer grows with the bytes that have arrived, never to the length a record claims.
    std::size_t filled = 0;
    while (true) {
      const std::size_t some = std::min(FPart.size(), n - filled);
      if (some > 0) {
        Reserve(filled + some, filled);
        std::memcpy(FCarry.get() + filled, FPart.data(), some);
        FPart.remove_prefix(some);
        filled += some;
      }
      if (filled == n) return {FCarry.get(), n};
      FPart = FParts.Next();
      if (FPart.empty()) throw ReadBeyondEndError();
    }
  }
  void Commit() {}

 private:
  std::string_view Take(std::size_t n) {
    const std::string_view view = FPart.substr(0, n);
    FPart.remove_prefix(n);
    return view;
  }
  // Room for `size` bytes, the first `kept` of them kept.
  void Reserve(std::size_t size, std::size_t kept) {
    if (size <= FCapacity) return;
    const std::size_t capacity = std::max(size, 2 * FCapacity);
    std::unique_ptr<char[]> larger(new char[capacity]);
    if (kept > 0) std::memcpy(larger.get(), FCarry.get(), kept);
    Wipe();
    FCarry = std::move(larger);
    FCapacity = capacity;
  }
  void Wipe() {
    if (FCarry) explicit_bzero(FCarry.get(), FCapacity);
  }

  const std::string& FFileName;
  INativeParts& FParts;
  std::string_view FPart;
  std::unique_ptr<char[]> FCarry;
  std::size_t FCapacity = 0;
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

struct TActive {
  std::int32_t Group;
  std::int32_t Page;
};

// Everything after the magic. Each group goes to `place` (which returns where it now lives) as
// soon as it starts, before its fields arrive: a file that ends inside a group leaves it with
// what was complete. The active indices are returned, not applied.
template <class Source, class Place>
TActive ReadNativeContent(Source& file, const std::string& fileName, Place place) {
  if (file.ReadInteger() != NativeVersion) throw EDocumentError(FormatMsg(WrongVersionMsg, fileName));

  const std::int32_t groupCount = file.ReadInteger();
  for (std::int32_t g = 0; g < groupCount; ++g) {
    TZBDGroup& group = place(std::make_unique<TZBDGroup>());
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
  // active.
  TActive active;
  active.Group = file.ReadInteger();
  active.Page = file.ReadInteger();
  file.Commit();
  return active;
}

// Indices outside the lists are not applied.
void ApplyActive(TAppDocument& document, TActive active) {
  const TZBDGroups& groups = document.Groups();
  if (active.Group < 0 || active.Group >= groups.Count()) return;
  document.SetActiveGroup(active.Group);
  if (active.Page >= 0 && active.Page < groups.Items(active.Group)->Pages().Count())
    document.SetActivePage(active.Page);
}

// Straight into the document's list, heard by its listeners as the groups arrive.
void ReadNativeInto(TBinaryFile& file, TAppDocument& document) {
  TZBDGroups& groups = document.Groups();
  ApplyActive(document, ReadNativeContent(file, document.FileName(), [&](std::unique_ptr<TZBDGroup> group)
                                              -> TZBDGroup& {
    groups.Add(std::move(group));
    return *groups.Items(groups.Count() - 1);
  }));
}

// A group read aside, unheard until it joins the document.
struct TStagedGroup {
  std::unique_ptr<TZBDGroup> Group;
  IZBDGroupListener* Listener;
  IZBDPagesListener* PagesListener;
};

}  // namespace

void ReadLockedDocument(TAppDocument& document, const std::function<void()>& clear) {
  // The groups are built aside as the parts arrive and join the document only once the lock
  // service has checked the whole file.
  std::vector<TStagedGroup> staged;
  TActive active{};
  std::shared_ptr<const IDocumentKey> key =
      document.Services().Lock->Open(document.FileName(), [&](INativeParts& native) {
        TPartsSource source(document.FileName(), native);
        if (source.ReadView(static_cast<std::int32_t>(NativeMagic.size())) != NativeMagic)
          Damaged(source);
        active = ReadNativeContent(source, document.FileName(), [&](std::unique_ptr<TZBDGroup> group)
                                       -> TZBDGroup& {
          staged.push_back({std::move(group), nullptr, nullptr});
          TStagedGroup& added = staged.back();
          added.Listener = added.Group->Listener();
          added.PagesListener = added.Group->Pages().Listener();
          added.Group->SetListener(nullptr);
          added.Group->Pages().SetListener(nullptr);
          return *added.Group;
        });
      });
  clear();
  TZBDGroups& groups = document.Groups();
  for (TStagedGroup& group : staged) {
    group.Group->SetListener(group.Listener);
    group.Group->Pages().SetListener(group.PagesListener);
    groups.Add(std::move(group.Group));
  }
  ApplyActive(document, active);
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
  ReadNativeInto(file, document);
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
  ~TSealedSink() { explicit_bzero(FBuffer.get(), Capacity); }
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
