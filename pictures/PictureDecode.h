// The decoding behind LoadPanelPicture, on bytes already read: the kind still comes from the
// name's extension. Lets the damaged-file checks run without a disk.
#pragma once

#include <QImage>
#include <cstdint>
#include <span>
#include <string>

namespace pictures {

QImage DecodePicture(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace pictures
