// Device-independent bitmaps: in .bmp files and as metafiles carry them (a BITMAPINFO and its bits).
#pragma once

#include <QImage>
#include <cstdint>
#include <span>

namespace pictures {

// Decodes a DIB from its header-and-colour-table block and its bits (colours as RGB; a DIB whose
// colour table holds palette indexes is left to the caller). Throws EPictureError for a damaged one.
QImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits);

// The same for a packed DIB (header, colour table and bits in one block, as WMF records hold it).
QImage DecodePackedDib(std::span<const std::uint8_t> packed);

// Whether the DIB's rows run bottom-up (a positive height), which decides where a source
// rectangle's y counts from.
bool DibIsBottomUp(std::span<const std::uint8_t> info);

// A .bmp file: its file header, then a DIB. Qt's reader draws a bitmap whose pixels stop short;
// we refuse it.
QImage DecodeBmpFile(std::span<const std::uint8_t> file);

}  // namespace pictures
