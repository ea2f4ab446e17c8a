// Windows metafiles (WMF, with or without the placeable header) and enhanced metafiles (EMF),
// drawn at their own size onto a transparent image. Records are read with strict bounds checks;
// records we do not draw are skipped.
#pragma once

#include <QImage>
#include <cstdint>
#include <span>

namespace pictures {

QImage DecodeWmf(std::span<const std::uint8_t> bytes);
QImage DecodeEmf(std::span<const std::uint8_t> bytes);

}  // namespace pictures
