// Pieces both metafile readers share.
#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "pictures/ByteReader.h"
#include "pictures/MetafilePlayer.h"

namespace pictures {

// The metafile's own size in pixels at 96 per inch: a length in units of which `perInch` make an inch.
int PixelsAt96Dpi(double length, double perInch);

// 8-bit text of a record, in the program's code page; stops at a NUL.
QString MetafileText8(std::span<const std::uint8_t> bytes);

// UTF-16 text of `chars` characters at `offset`; stops at a NUL.
QString Utf16Text(const ByteReader& r, std::size_t offset, std::size_t chars);

// A LOGFONT at `offset`: WMF's has 16-bit numbers and an 8-bit face name, EMF's 32-bit numbers
// and a UTF-16 one. A face name cut short by the record's end is taken as far as it goes.
LogFont ReadLogFont(const ByteReader& r, std::size_t offset, bool wide);

}  // namespace pictures
