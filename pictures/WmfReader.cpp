#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "pictures/ByteReader.h"
#include "pictures/Dib.h"
#include "pictures/Metafile.h"
#include "pictures/MetafileCommon.h"
#include "pictures/MetafilePlayer.h"
#include "pictures/PictureLimits.h"

namespace pictures {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22, kHeaderSize = 18;

struct Record {
  std::size_t offset, size;
  std::uint16_t function;
};

// WMF records list their parameters last first; P(i) is the i-th 16-bit word after the function.
class Params {
 public:
  explicit Params(ByteReader record) : R(record) {}
  std::int16_t P(int i) const { return R.I16(6 + 2 * static_cast<std::size_t>(i)); }
  std::uint16_t U(int i) const { return R.U16(6 + 2 * static_cast<std::size_t>(i)); }
  std::uint32_t U32(int i) const { return R.U32(6 + 2 * static_cast<std::size_t>(i)); }
  QPointF Point(int yIndex) const { return QPointF(P(yIndex + 1), P(yIndex)); }  // stored y, x
  QRectF Box(int bottomIndex) const {  // stored bottom, right, top, left
    return QRectF(QPointF(P(bottomIndex + 3), P(bottomIndex + 2)), QPointF(P(bottomIndex + 1), P(bottomIndex)));
  }
  ByteReader R;
};

QPolygonF Points(const ByteReader& r, std::size_t offset, std::size_t count) {
  r.Need(offset, count * 4);
  QPolygonF points;
  points.reserve(static_cast<qsizetype>(count));
  for (std::size_t i = 0; i < count; ++i) points.append(QPointF(r.I16(offset + 4 * i), r.I16(offset + 4 * i + 2)));
  return points;
}

std::vector<Record> Scan(const ByteReader& r, std::size_t pos) {
  std::vector<Record> records;
  while (true) {
    r.Need(pos, 6);
    const std::uint64_t size = std::uint64_t{r.U32(pos)} * 2;
    if (size < 6) throw EPictureError("The metafile is damaged.");
    r.Need(pos, size);
    const std::uint16_t function = r.U16(pos + 4);
    if (function == 0) return records;
    records.push_back({pos, static_cast<std::size_t>(size), function});
    pos += size;
  }
}

// A blit's source bitmap: stretched from its source rectangle onto the destination.
void Blit(MetafilePlayer& player, const Params& p, std::size_t dibOffset, QRectF source, QRectF dest,
          std::uint16_t usage, bool bottomUpSource) {
  if (usage != 0) return;  // palette indexes: nothing to look them up in
  const auto dib = p.R.Sub(dibOffset, p.R.Size() - std::min(dibOffset, p.R.Size()));
  player.Bitmap(dest, DecodePackedDib(dib), source, bottomUpSource && DibIsBottomUp(dib));
}

void Play(MetafilePlayer& player, const ByteReader& file, const Record& rec) {
  const ByteReader r = file.SubReader(rec.offset, rec.size);
  const Params p(r);
  switch (rec.function) {
    case 0x0201: player.SetBkColor(MetafilePlayer::ColorRef(p.U32(0))); break;
    case 0x0209: player.SetTextColor(MetafilePlayer::ColorRef(p.U32(0))); break;
    case 0x0102: player.SetBkMode(p.U(0)); break;
    case 0x0103: player.SetMapMode(p.U(0)); break;
    case 0x0106: player.SetPolyFillMode(p.U(0)); break;
    case 0x012E: player.SetTextAlign(p.U(0)); break;
    case 0x020B: player.SetWindowOrg(p.Point(0)); break;
    case 0x020C: player.SetWindowExt(QSizeF(p.P(1), p.P(0))); break;
    case 0x020F: player.OffsetWindowOrg(p.Point(0)); break;
    case 0x001E: player.SaveDc(); break;
    case 0x0127: player.RestoreDc(p.P(0)); break;
    case 0x0416: player.IntersectClipRect(p.Box(0)); break;
    case 0x0214: player.MoveTo(p.Point(0)); break;
    case 0x0213: player.LineTo(p.Point(0)); break;
    case 0x041B: player.Rectangle(p.Box(0)); break;
    case 0x0418: player.Ellipse(p.Box(0)); break;
    case 0x061C: player.RoundRect(p.Box(2), QSizeF(p.P(1), p.P(0))); break;
    case 0x0817: case 0x081A: case 0x0830: {
      const ArcKind kind = rec.function == 0x0817 ? ArcKind::Arc : rec.function == 0x081A ? ArcKind::Pie : ArcKind::Chord;
      player.Arc(kind, p.Box(4), p.Point(2), p.Point(0));
      break;
    }
    case 0x0324: player.Polygon({Points(r, 8, p.U(0))}); break;
    case 0x0325: player.Polyline(Points(r, 8, p.U(0)), false); break;
    case 0x0538: {
      const std::size_t polygons = p.U(0);
      std::size_t offset = 8 + 2 * polygons;
      r.Need(8, 2 * polygons);
      std::vector<QPolygonF> all;
      for (std::size_t i = 0; i < polygons; ++i) {
        const std::size_t count = r.U16(8 + 2 * i);
        all.push_back(Points(r, offset, count));
        offset += 4 * count;
      }
      player.Polygon(all);
      break;
    }
    case 0x0521: {
      const std::size_t length = p.U(0);
      const std::size_t after = 8 + length + (length & 1);
      player.Text(QPointF(r.I16(after + 2), r.I16(after)), MetafileText8(r.Sub(8, length)), 0, QRectF());
      break;
    }
    case 0x0A32: {
      const std::size_t length = p.U(2);
      const std::uint16_t options = p.U(3);
      QRectF rect;
      std::size_t text = 14;
      if (options & 6) {
        rect = QRectF(QPointF(r.I16(14), r.I16(16)), QPointF(r.I16(18), r.I16(20)));
        text = 22;
      }
      player.Text(p.Point(0), MetafileText8(r.Sub(text, length)), options, rect);
      break;
    }
    case 0x02FA: {
      GdiObject o(GdiObject::Pen);
      o.pen = MetafilePlayer::MakePen(p.U(0), p.P(1), MetafilePlayer::ColorRef(r.U32(12)));
      player.CreateObject(o);
      break;
    }
    case 0x02FC: {
      GdiObject o(GdiObject::Brush);
      o.brush = MetafilePlayer::MakeBrush(p.U(0), MetafilePlayer::ColorRef(r.U32(8)), r.U16(12));
      player.CreateObject(o);
      break;
    }
    case 0x02FB: {
      GdiObject o(GdiObject::Font);
      o.font = ReadLogFont(r, 6, false);
      player.CreateObject(o);
      break;
    }
    case 0x0142: {
      GdiObject o(GdiObject::Brush);
      o.brush = p.U(1) == 0 ? QBrush(DecodePackedDib(r.Sub(10, r.Size() - std::min<std::size_t>(10, r.Size()))))
                            : QBrush(QColor(128, 128, 128));
      player.CreateObject(o);
      break;
    }
    case 0x01F9: case 0x00F7: case 0x06FF:  // pattern brush, palette, region: they take a slot
      player.CreateObject(GdiObject(GdiObject::Other));
      break;
    case 0x012D: player.SelectObject(p.U(0)); break;
    case 0x01F0: player.DeleteObject(p.U(0)); break;
    case 0x061D:
      player.FillRect(QRectF(QPointF(p.P(5), p.P(4)), QSizeF(p.P(3), p.P(2))), p.U32(0));
      break;
    case 0x0F43:
      Blit(player, p, 28, QRectF(p.P(6), p.P(5), p.P(4), p.P(3)), QRectF(p.P(10), p.P(9), p.P(8), p.P(7)), p.U(2), true);
      break;
    case 0x0B41:  // DIBSTRETCHBLT; without a bitmap it is a pattern fill with one more word
      if (rec.size == 28) player.FillRect(QRectF(p.P(10), p.P(9), p.P(8), p.P(7)), p.U32(0));
      else Blit(player, p, 26, QRectF(p.P(5), p.P(4), p.P(3), p.P(2)), QRectF(p.P(9), p.P(8), p.P(7), p.P(6)), 0, false);
      break;
    case 0x0940:  // DIBBITBLT
      if (rec.size == 24) {
        player.FillRect(QRectF(p.P(8), p.P(7), p.P(6), p.P(5)), p.U32(0));
      } else {
        const QRectF dest(p.P(7), p.P(6), p.P(5), p.P(4));
        Blit(player, p, 22, QRectF(p.P(3), p.P(2), dest.width(), dest.height()), dest, 0, false);
      }
      break;
    default: break;  // palettes, escapes, regions and the rarer records draw nothing here
  }
}

}  // namespace

QImage DecodeWmf(std::span<const std::uint8_t> bytes) {
  const ByteReader r(bytes, "The metafile");
  std::size_t pos = 0;
  QRectF frame;
  double perInch = 0;
  if (r.Has(0, 4) && r.U32(0) == kPlaceableKey) {
    frame = QRectF(QPointF(r.I16(6), r.I16(8)), QPointF(r.I16(10), r.I16(12)));
    perInch = r.U16(14);
    if (perInch == 0) throw EPictureError("The metafile is damaged.");
    pos = kPlaceableSize;
  }
  r.Need(pos, kHeaderSize);
  const std::uint16_t type = r.U16(pos), headerWords = r.U16(pos + 2), version = r.U16(pos + 4);
  if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300))
    throw EPictureError("The file is not a Windows metafile.");
  const std::vector<Record> records = Scan(r, pos + kHeaderSize);

  int width, height;
  if (perInch > 0) {
    width = PixelsAt96Dpi(frame.width(), perInch);
    height = PixelsAt96Dpi(frame.height(), perInch);
  } else {
    // Without the placeable header the window set by the records is the picture, one unit a pixel.
    QPointF origin;
    for (const Record& rec : records) {
      const Params p(r.SubReader(rec.offset, rec.size));
      if (rec.function == 0x020B) origin = p.Point(0);
      if (rec.function == 0x020C) {
        frame = QRectF(origin, QSizeF(p.P(1), p.P(0)));
        break;
      }
    }
    width = static_cast<int>(std::abs(frame.width()));
    height = static_cast<int>(std::abs(frame.height()));
  }
  CheckPictureSize(width, height);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw EPictureError("Not enough memory for the metafile.");
  image.fill(Qt::transparent);
  {
    MetafilePlayer player(image, QTransform(), false, QSizeF(96 / 25.4, 96 / 25.4));
    player.SetViewportExt(QSizeF(width, height));
    player.SetWindowOrg(frame.topLeft());
    player.SetWindowExt(frame.size());
    for (const Record& rec : records) Play(player, r, rec);
  }
  return image;
}

}  // namespace pictures
