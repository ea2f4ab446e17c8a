// Shared by the decoders: bounds on what a picture may make us allocate.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/PanelPicture.h"

namespace pictures {

// A panel background never needs more; a header claiming more is damaged or hostile.
constexpr std::int64_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = 32 * 1024 * 1024;
constexpr std::size_t kMaxFileBytes = 256u * 1024 * 1024;

inline void CheckPictureSize(std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) throw EPictureError("The picture has no size.");
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    throw EPictureError("The picture is too large.");
}

// Compressed pixels have a limit too: a 12-bit LZW code stands for at most 4096 pixels, and an RLE
// run for 255, so no real GIF, icon or RLE bitmap packs more than this many pixels into a byte.
// Refusing a header that claims more keeps a few bytes from making us allocate a big picture.
constexpr std::int64_t kMaxPixelsPerByte = 32768;

inline void CheckJustifiedBy(std::int64_t width, std::int64_t height, std::size_t bytes) {
  CheckPictureSize(width, height);
  if (width * height > kMaxPixelsPerByte * static_cast<std::int64_t>(bytes))
    throw EPictureError("The file is too short for the picture its header claims.");
}

}  // namespace pictures
