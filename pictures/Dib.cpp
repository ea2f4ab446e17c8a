/*
 * Decodes device-independent bitmaps by validating their header, then handing them to Qt's BMP
 * reader. Layout checks the header and works out how many bytes the header, masks and colour table
 * take. Decode checks that the bits are long enough, puts a 14-byte file header in front and lets
 * QImage load the result. The three public entry points differ only in how they split their input
 * into info and bits.
 */
#include "pictures/Dib.h"

#include <QByteArray>
#include <cstdlib>
#include <vector>

#include "pictures/ByteReader.h"
#include "pictures/PictureLimits.h"

namespace pictures {
namespace {

constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3;

struct DibLayout {
  std::size_t infoSize;  // header + masks + colour table
  std::int64_t width, height;
  int bitCount;
  std::uint32_t compression;
};

DibLayout Layout(const ByteReader& r) {
  DibLayout d{};
  const std::uint32_t headerSize = r.U32(0);
  // A 12-byte core header uses 3-byte colour entries and unsigned 16-bit sizes; the 40- to
  // 124-byte headers use 4-byte entries and signed 32-bit sizes.
  std::size_t entrySize = 4, colours = 0, masks = 0;
  if (headerSize == 12) {  // BITMAPCOREHEADER
    d.width = r.U16(4);
    d.height = r.U16(6);
    d.bitCount = r.U16(10);
    entrySize = 3;
    if (d.bitCount <= 8) colours = std::size_t{1} << d.bitCount;
  } else if (headerSize >= 40 && headerSize <= 124) {
    d.width = r.I32(4);
    d.height = r.I32(8);
    d.bitCount = r.U16(14);
    d.compression = r.U32(16);
    const std::uint32_t used = r.U32(32);
    // Zero used colours means a full table: a 4-bit bitmap then carries 16 entries.
    if (d.bitCount <= 8) colours = used ? used : std::size_t{1} << d.bitCount;
    else colours = used;
    // Only the 40-byte header keeps its three bitfield masks outside the header, as 12 bytes after
    // it.
    if (headerSize == 40 && (d.compression == kBiBitfields)) masks = 12;
  } else {
    throw EPictureError("The bitmap is damaged.");
  }
  if (colours > 256 && d.bitCount <= 8) throw EPictureError("The bitmap is damaged.");
  if (colours > (1u << 16)) throw EPictureError("The bitmap is damaged.");
  switch (d.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: throw EPictureError("The bitmap is damaged.");
  }
  CheckPictureSize(d.width, std::llabs(d.height));
  // For example, a 40-byte header at 8 bits with no used count gives 40 + 256 × 4 = 1064 bytes.
  d.infoSize = headerSize + masks + colours * entrySize;
  r.Need(0, d.infoSize);
  return d;
}

QImage Decode(const DibLayout& d, std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits) {
  if (d.compression == kBiRgb || d.compression == kBiBitfields) {
    // Rows are padded to whole 32-bit words: 10 pixels at 24 bits give (240 + 31) / 32 × 4 = 32
    // bytes.
    const std::size_t stride = ((static_cast<std::size_t>(d.width) * d.bitCount + 31) / 32) * 4;
    // Dividing instead of multiplying stride by height avoids an overflow.
    if (bits.size() / stride < static_cast<std::size_t>(std::llabs(d.height)))
      throw EPictureError("The bitmap is truncated.");
  } else {
    CheckJustifiedBy(d.width, std::llabs(d.height), bits.size());
  }
  // Qt's BMP reader does the pixel work once it has a file header in front.
  const std::size_t offBits = 14 + d.infoSize;
  QByteArray file;
  file.reserve(static_cast<qsizetype>(offBits + bits.size()));
  const std::uint32_t total = static_cast<std::uint32_t>(offBits + bits.size());
  const char head[14] = {'B', 'M',
                         char(total), char(total >> 8), char(total >> 16), char(total >> 24),
                         0, 0, 0, 0,
                         char(offBits), char(offBits >> 8), char(offBits >> 16), char(offBits >> 24)};
  file.append(head, 14);
  file.append(reinterpret_cast<const char*>(info.data()), static_cast<qsizetype>(d.infoSize));
  file.append(reinterpret_cast<const char*>(bits.data()), static_cast<qsizetype>(bits.size()));
  QImage image;
  if (!image.loadFromData(file, "BMP")) throw EPictureError("The bitmap is damaged.");
  return image;
}

}  // namespace

QImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits) {
  ByteReader r(info, "The bitmap");
  const DibLayout d = Layout(r);
  return Decode(d, info.first(d.infoSize), bits);
}

bool DibIsBottomUp(std::span<const std::uint8_t> info) {
  ByteReader r(info, "The bitmap");
  // A core header has unsigned heights, so it is always bottom-up.
  return r.U32(0) == 12 || r.I32(8) > 0;
}

QImage DecodePackedDib(std::span<const std::uint8_t> packed) {
  ByteReader r(packed, "The bitmap");
  const DibLayout d = Layout(r);
  return Decode(d, packed.first(d.infoSize), packed.subspan(d.infoSize));
}

QImage DecodeBmpFile(std::span<const std::uint8_t> file) {
  ByteReader r(file, "The bitmap");
  if (r.U8(0) != 'B' || r.U8(1) != 'M') throw EPictureError("The file is not a bitmap.");
  const std::uint32_t offBits = r.U32(10);
  if (offBits < 14) throw EPictureError("The bitmap is damaged.");
  // Makes sure the bits offset lies within the file; info is then everything between the file
  // header and the bits.
  r.Need(offBits, 0);
  return DecodeDib(file.subspan(14, offBits - 14), file.subspan(offBits));
}

}  // namespace pictures
