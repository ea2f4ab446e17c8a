// Little-endian reads from a block of bytes; every read outside the block throws.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "pictures/PanelPicture.h"

namespace pictures {

// Views a span without owning it; every accessor checks its range through Need, and a SubReader's
// offsets count from the start of its own block.
class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> bytes, const char* what) : FBytes(bytes), FWhat(what) {}

  std::size_t Size() const { return FBytes.size(); }
  bool Has(std::size_t offset, std::size_t count) const {
    // Compares against the room left after offset instead of adding, so a huge count cannot wrap
    // around: with 10 bytes, offset 8 and count 4 fail because 4 > 2.
    return offset <= FBytes.size() && count <= FBytes.size() - offset;
  }
  void Need(std::size_t offset, std::size_t count) const {
    if (!Has(offset, count)) throw EPictureError(std::string(FWhat) + " is truncated or damaged.");
  }
  std::span<const std::uint8_t> Sub(std::size_t offset, std::size_t count) const {
    Need(offset, count);
    return FBytes.subspan(offset, count);
  }
  ByteReader SubReader(std::size_t offset, std::size_t count) const {
    return ByteReader(Sub(offset, count), FWhat);
  }
  std::uint8_t U8(std::size_t offset) const { return Sub(offset, 1)[0]; }
  std::uint16_t U16(std::size_t offset) const {
    auto b = Sub(offset, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  // Reads the same bits as signed, so 0xFFFE gives -2.
  std::int16_t I16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
  std::uint32_t U32(std::size_t offset) const {
    auto b = Sub(offset, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  float F32(std::size_t offset) const {
    std::uint32_t bits = U32(offset);
    float value;
    // memcpy reinterprets the four bytes as a float without an aliasing cast.
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  std::span<const std::uint8_t> FBytes;
  // Stored only as a pointer, so the name passed in must outlive the reader and its sub-readers.
  const char* FWhat;
};

}  // namespace pictures
