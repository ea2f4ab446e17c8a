#include "pictures/MetafileCommon.h"

#include <algorithm>
#include <cmath>

#include "core/Cp1250.h"
#include "pictures/PictureLimits.h"

namespace pictures {

int PixelsAt96Dpi(double length, double perInch) {
  const double pixels = std::round(std::abs(length) * 96 / perInch);
  return pixels > static_cast<double>(kMaxSide) ? static_cast<int>(kMaxSide + 1) : static_cast<int>(pixels);
}

QString MetafileText8(std::span<const std::uint8_t> bytes) {
  QString text;
  for (std::uint8_t b : bytes) {
    if (b == 0) break;
    text.append(QChar(Cp1250ToUnicode(b)));
  }
  return text;
}

QString Utf16Text(const ByteReader& r, std::size_t offset, std::size_t chars) {
  r.Need(offset, chars * 2);
  QString text;
  text.reserve(static_cast<qsizetype>(chars));
  for (std::size_t i = 0; i < chars; ++i) {
    const char16_t c = r.U16(offset + 2 * i);
    if (c == 0) break;
    text.append(QChar(c));
  }
  return text;
}

LogFont ReadLogFont(const ByteReader& r, std::size_t offset, bool wide) {
  const std::size_t step = wide ? 4 : 2;
  const auto number = [&](int i) { return wide ? r.I32(offset + step * i) : r.I16(offset + step * i); };
  LogFont font;
  font.height = number(0);
  font.escapement = number(2);
  font.weight = number(4);
  const std::size_t flags = offset + 5 * step, face = flags + 8;
  font.italic = r.U8(flags);
  font.underline = r.U8(flags + 1);
  font.strikeOut = r.U8(flags + 2);
  const std::size_t room = r.Size() > face ? r.Size() - face : 0;
  font.face = wide ? Utf16Text(r, face, std::min<std::size_t>(32, room / 2))
                   : MetafileText8(r.Sub(face, std::min<std::size_t>(32, room)));
  return font;
}

}  // namespace pictures
