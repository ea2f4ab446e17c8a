/*
 * Keeps a byte string with one position for reading and writing; the plain reads stop quietly at
 * the end, while the exact reads raise EStreamError instead. TExactStreamSource hands the exact
 * reads to the record readers, so a page or group record is parsed in full and only then applied.
 * The clipboard functions copy the stream's whole content to a named format and back, and taking
 * it back resets the position to 0.
 */
#include "ExtendedMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "RecordIO.h"
#include "Services.h"

namespace {

EStreamError IncompleteRecord() {
  return EStreamError("Read beyond end of file");
}

// The record readers' view of a stream: every read complete or an EStreamError.
struct TExactStreamSource {
  TExtendedMemoryStream& Stream;
  std::uint8_t ReadByte() { return Stream.ReadByteExact(); }
  std::int32_t ReadInteger() { return Stream.ReadIntegerExact(); }
  std::string ReadString(std::int32_t count) { return Stream.ReadStringExact(count); }
  // Reports an impossible record with the same error as an incomplete read.
  [[noreturn]] void Damaged() { throw IncompleteRecord(); }
};

}  // namespace

// ---- The stream ----

void TExtendedMemoryStream::SetData(std::string bytes) {
  FData = std::move(bytes);
  // Reads start again at the new content's first byte.
  FPosition = 0;
}

std::uint8_t TExtendedMemoryStream::ReadByte() {
  // At or past the end this returns 0 and leaves the position where it is.
  if (Remaining() == 0) return 0;
  return static_cast<std::uint8_t>(FData[FPosition++]);
}

std::int32_t TExtendedMemoryStream::ReadInteger() {
  // Zero-filled, so a short read decodes with zeros in place of the missing bytes: with 2 bytes
  // left, the first two come from the data and the position advances by 2.
  char bytes[4] = {0, 0, 0, 0};
  std::size_t n = std::min<std::size_t>(4, Remaining());
  if (n > 0) std::memcpy(bytes, FData.data() + FPosition, n);
  FPosition += n;
  return DecodeLittleEndian(bytes);
}

std::string TExtendedMemoryStream::ReadString(std::int32_t count) {
  if (count <= 0) return {};
  // Clipped to what remains; the position advances only by the bytes actually returned.
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), Remaining());
  std::string result = FData.substr(FPosition, n);
  FPosition += n;
  return result;
}

void TExtendedMemoryStream::WriteString(std::string_view bytes) {
  // Writing past the end first fills the gap with zeros, as a memory stream does.
  if (FPosition > FData.size()) FData.resize(FPosition, '\0');
  // overlap is the existing content overwritten in place; replace puts all of bytes there, so the
  // rest extends the string. Example: size 10, position 8, 4 bytes: 2 overwritten, size and
  // position both 12.
  std::size_t overlap = std::min(bytes.size(), FData.size() - FPosition);
  FData.replace(FPosition, overlap, bytes);
  FPosition += bytes.size();
}

void TExtendedMemoryStream::WriteByte(std::uint8_t value) {
  char b = static_cast<char>(value);
  // Routed through WriteString so gap filling and overwriting behave the same for every write.
  WriteString(std::string_view(&b, 1));
}

void TExtendedMemoryStream::WriteInteger(std::int32_t value) {
  char bytes[4];
  EncodeLittleEndian(value, bytes);
  WriteString(std::string_view(bytes, 4));
}

std::uint8_t TExtendedMemoryStream::ReadByteExact() {
  // Checked before reading, so a failed exact read leaves the position unchanged.
  if (Remaining() < 1) throw IncompleteRecord();
  return ReadByte();
}

std::int32_t TExtendedMemoryStream::ReadIntegerExact() {
  if (Remaining() < 4) throw IncompleteRecord();
  return ReadInteger();
}

std::string TExtendedMemoryStream::ReadStringExact(std::int32_t count) {
  if (count < 0 || static_cast<std::size_t>(count) > Remaining()) throw IncompleteRecord();
  return ReadString(count);
}

// ---- The clipboard ----

void PutStreamOnClipboard(IClipboard& clipboard, const TExtendedMemoryStream& stream,
                          const std::string& format) {
  clipboard.SetBlock(format, stream.Data());
}

void GetStreamFromClipboard(IClipboard& clipboard, TExtendedMemoryStream& stream,
                            const std::string& format) {
  // Without a block for this format the stream is left empty.
  stream.SetData(clipboard.Block(format).value_or(std::string()));
}

// ---- Page and group records ----

void TZBDPage::WriteToStream(TExtendedMemoryStream& stream) const {
  WritePageRecord(stream, *this);
}

void TZBDPage::ReadFromStream(TExtendedMemoryStream& stream) {
  TExactStreamSource in{stream};
  ApplyPageRecord(*this, ReadPageRecord(in));
}

void TZBDGroup::WriteToStream(TExtendedMemoryStream& stream) const {
  WriteGroupRecord(stream, *this);
}

// The whole record is parsed before anything is set: a foreign or cut block changes nothing.
void TZBDGroup::ReadFromStream(TExtendedMemoryStream& stream) {
  TExactStreamSource in{stream};
  TGroupHeader header = ReadGroupHeader(in);
  std::int32_t count = in.ReadInteger();
  // A negative count, or more pages than the remaining bytes could hold at MinPageRecordSize each,
  // is rejected before the reserve below, so a damaged count cannot request a huge vector.
  if (count < 0 || count > static_cast<std::int64_t>(stream.Remaining()) / MinPageRecordSize)
    throw IncompleteRecord();
  std::vector<TPageRecord> pages;
  pages.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) pages.push_back(ReadPageRecord(in));

  // Applied only after every page parsed; a throw above leaves the group unchanged.
  ApplyGroupHeader(*this, header);
  for (const TPageRecord& record : pages) {
    auto page = std::make_unique<TZBDPage>();
    // The reference outlives the move into Pages(), so the record is applied to the page once it
    // is in the list.
    TZBDPage& added = *page;
    Pages().Add(std::move(page));
    ApplyPageRecord(added, record);
  }
}
