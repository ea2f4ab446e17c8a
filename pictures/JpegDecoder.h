// JPEG pictures through libjpeg, with errors returned as exceptions instead of ending the program.
#pragma once

#include <QImage>
#include <cstdint>
#include <span>

namespace pictures {

// Grayscale, RGB/YCbCr and CMYK/YCCK (Adobe) JPEGs, all as RGB. Throws EPictureError.
QImage DecodeJpeg(std::span<const std::uint8_t> bytes);

}  // namespace pictures
