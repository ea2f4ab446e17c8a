// A growable block of bytes with a position, and the hand-over of page and group records
// through the clipboard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "SysErrors.h"

class IClipboard;

// Raised when a record in a stream is incomplete or impossible (a damaged or foreign block).
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

class TExtendedMemoryStream {
 public:
  // The primitives read at the position; a read at the end transfers fewer bytes and raises
  // nothing (ReadString then returns fewer bytes, the integer reads fill the rest with zeros).
  std::uint8_t ReadByte();
  std::int32_t ReadInteger();
  std::string ReadString(std::int32_t count);
  void WriteByte(std::uint8_t value);
  void WriteInteger(std::int32_t value);
  void WriteString(std::string_view bytes);

  // The same reads, but an incomplete read raises EStreamError; record readers use these so
  // that a damaged record is rejected whole.
  std::uint8_t ReadByteExact();
  std::int32_t ReadIntegerExact();
  std::string ReadStringExact(std::int32_t count);  // a negative count is an EStreamError too

  const std::string& Data() const { return FData; }
  std::size_t Size() const { return FData.size(); }
  std::size_t Position() const { return FPosition; }
  void SetPosition(std::size_t position) { FPosition = position; }
  std::size_t Remaining() const { return FPosition < FData.size() ? FData.size() - FPosition : 0; }
  // Replaces the whole content and moves the position to 0.
  void SetData(std::string bytes);

 private:
  std::string FData;
  std::size_t FPosition = 0;
};

// The two private clipboard formats, one record each.
inline constexpr const char* PageClipboardFormat = "application/x-zabo-page-1";
inline constexpr const char* GroupClipboardFormat = "application/x-zabo-group-1";

// Puts the stream's whole content (from its first byte) on the clipboard under Format; the
// clipboard then holds only this record.
void PutStreamOnClipboard(IClipboard& clipboard, const TExtendedMemoryStream& stream,
                          const std::string& format);
// Fills the stream with the clipboard's block for Format and leaves the position at 0. Callers
// ask first whether the clipboard offers Format; without it, the stream ends up empty.
void GetStreamFromClipboard(IClipboard& clipboard, TExtendedMemoryStream& stream,
                            const std::string& format);
