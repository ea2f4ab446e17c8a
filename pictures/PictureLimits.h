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

}  // namespace pictures
