/*
 * Renders an enhanced metafile into a transparent ARGB image. DecodeEmf checks the header and
 * first splits the whole file into records, so a damaged record anywhere throws before anything is
 * drawn. It then sizes the image from the frame, or from the bounds when there is no frame, and
 * replays each record through Play on one MetafilePlayer. The player holds the drawing state that
 * the records change, such as objects, paths, clipping and transforms. The helpers read points,
 * blocks and objects from each record's own sub-reader.
 */
#include <QPainterPath>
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

constexpr std::uint32_t kEmrHeader = 1, kEmrEof = 14, kEmfSignature = 0x464D4520;
constexpr std::size_t kMinHeaderSize = 88;

// offset and size locate the whole record inside the file, including its 8-byte type and size
// prefix.
struct Record {
  std::size_t offset, size;
  std::uint32_t type;
};

QPointF PointAt(const ByteReader& r, std::size_t offset) { return QPointF(r.I32(offset), r.I32(offset + 4)); }
// The four integers are left, top, right, bottom, so the rectangle is built from two corners.
QRectF BoxAt(const ByteReader& r, std::size_t offset) { return QRectF(PointAt(r, offset), PointAt(r, offset + 8)); }

QPolygonF Points(const ByteReader& r, std::size_t offset, std::uint64_t count, bool small) {
  // The 16-bit record forms store each point as two int16 values, so a point takes 4 bytes instead
  // of 8.
  const std::size_t step = small ? 4 : 8;
  // Bounding count by the reader's size before multiplying keeps count × step from overflowing.
  if (count > r.Size() / step) throw EPictureError("The metafile is damaged.");
  r.Need(offset, static_cast<std::size_t>(count) * step);
  QPolygonF points;
  points.reserve(static_cast<qsizetype>(count));
  for (std::size_t i = 0, at = offset; i < count; ++i, at += step)
    points.append(small ? QPointF(r.I16(at), r.I16(at + 2)) : PointAt(r, at));
  return points;
}

// POLYPOLYLINE / POLYPOLYGON and their 16-bit forms: counts, then all the points.
std::vector<QPolygonF> PolyPoints(const ByteReader& r, bool small) {
  // The per-polygon counts start at 32, and the points follow right after them at 32 + 4 ×
  // polygons.
  const std::uint64_t polygons = r.U32(24), total = r.U32(28);
  if (polygons > r.Size() / 4) throw EPictureError("The metafile is damaged.");
  const QPolygonF all = Points(r, 32 + 4 * polygons, total, small);
  std::vector<QPolygonF> result;
  qsizetype at = 0;
  for (std::size_t i = 0; i < polygons; ++i) {
    const std::uint32_t count = r.U32(32 + 4 * i);
    // Each count must fit in the points still unused: with a total of 7, counts 3 and 4 split them
    // into two polygons, and a third count of 1 throws.
    if (count > all.size() - at) throw EPictureError("The metafile is damaged.");
    result.push_back(all.mid(at, count));
    at += count;
  }
  return result;
}

std::span<const std::uint8_t> Block(const ByteReader& r, std::size_t offsetAt) {
  // The record holds an offset followed by a byte size, both relative to the record's start, since
  // r is a sub-reader.
  return r.Sub(r.U32(offsetAt), r.U32(offsetAt + 4));
}

bool Finite(const QTransform& t) {
  // Transforms with a NaN or infinite entry are skipped instead of applied.
  for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
    if (!std::isfinite(v)) return false;
  return true;
}

QTransform XForm(const ByteReader& r, std::size_t offset) {
  return QTransform(r.F32(offset), r.F32(offset + 4), r.F32(offset + 8), r.F32(offset + 12), r.F32(offset + 16),
                    r.F32(offset + 20));
}

// BITBLT and STRETCHBLT: a bitmap stretched onto the destination, or without one a pattern fill.
void Blit(MetafilePlayer& player, const ByteReader& r, bool stretch) {
  // The destination is given as x, y, width and height, not as corners.
  const QRectF dest(r.I32(24), r.I32(28), r.I32(32), r.I32(36));
  const std::uint32_t rop = r.U32(40);
  // A zero size for the source bitmap info means there is no source, so the raster operation fills
  // the destination.
  if (r.U32(88) == 0) {
    player.FillRect(dest, rop);
    return;
  }
  if (r.U32(80) != 0) return;  // palette indexes
  // BITBLT has no source extent, so its source is the same size as the destination.
  const QSizeF sourceSize = stretch ? QSizeF(r.I32(100), r.I32(104)) : dest.size();
  player.Bitmap(dest, DecodeDib(Block(r, 84), Block(r, 92)), QRectF(QPointF(r.I32(44), r.I32(48)), sourceSize), false);
}

GdiObject Font(const ByteReader& r) {
  GdiObject o(GdiObject::Font);
  o.font = ReadLogFont(r, 12, true);
  return o;
}

GdiObject ExtPen(const ByteReader& r) {
  GdiObject o(GdiObject::Pen);
  const std::uint32_t style = r.U32(28);
  // Only geometric pens keep their stored width; a cosmetic pen gets width 0.
  const bool geometric = style & 0x10000;
  // Brush style 1 in the pen record means a null brush, so the pen draws nothing.
  o.pen = r.U32(36) == 1 ? QPen(Qt::NoPen)
                         : MetafilePlayer::MakePen(style, geometric ? r.U32(32) : 0, MetafilePlayer::ColorRef(r.U32(40)));
  return o;
}

void Play(MetafilePlayer& player, const ByteReader& file, const Record& rec) {
  const ByteReader r = file.SubReader(rec.offset, rec.size);
  switch (rec.type) {
    // Each case pairs a record with its 16-bit form; the points follow the 16-byte bounds and a
    // count at 24, and the true flag marks the forms that continue from the current position.
    case 2: case 85: player.PolyBezier(Points(r, 28, r.U32(24), rec.type == 85), false); break;
    case 3: case 86: player.Polygon({Points(r, 28, r.U32(24), rec.type == 86)}); break;
    case 4: case 87: player.Polyline(Points(r, 28, r.U32(24), rec.type == 87), false); break;
    case 5: case 88: player.PolyBezier(Points(r, 28, r.U32(24), rec.type == 88), true); break;
    case 6: case 89: player.Polyline(Points(r, 28, r.U32(24), rec.type == 89), true); break;
    case 7: case 90: player.PolyPolyline(PolyPoints(r, rec.type == 90)); break;
    case 8: case 91: player.Polygon(PolyPoints(r, rec.type == 91)); break;
    case 9: player.SetWindowExt(QSizeF(r.I32(8), r.I32(12))); break;
    case 10: player.SetWindowOrg(PointAt(r, 8)); break;
    case 11: player.SetViewportExt(QSizeF(r.I32(8), r.I32(12))); break;
    case 12: player.SetViewportOrg(PointAt(r, 8)); break;
    case 17: player.SetMapMode(r.U32(8)); break;
    case 18: player.SetBkMode(r.U32(8)); break;
    case 19: player.SetPolyFillMode(r.U32(8)); break;
    case 22: player.SetTextAlign(r.U32(8)); break;
    case 24: player.SetTextColor(MetafilePlayer::ColorRef(r.U32(8))); break;
    case 25: player.SetBkColor(MetafilePlayer::ColorRef(r.U32(8))); break;
    case 27: player.MoveTo(PointAt(r, 8)); break;
    case 30: player.IntersectClipRect(BoxAt(r, 8)); break;
    case 33: player.SaveDc(); break;
    case 34: player.RestoreDc(r.I32(8)); break;
    case 35:
      if (const QTransform t = XForm(r, 8); Finite(t)) player.SetWorldTransform(t);
      break;
    case 36:
      if (const QTransform t = XForm(r, 8); Finite(t)) player.ModifyWorldTransform(t, r.U32(32));
      break;
    case 37: player.SelectObject(r.U32(8)); break;
    case 38: {
      GdiObject o(GdiObject::Pen);
      o.pen = MetafilePlayer::MakePen(r.U32(12), r.I32(16), MetafilePlayer::ColorRef(r.U32(24)));
      player.CreateObjectAt(r.U32(8), o);
      break;
    }
    case 39: {
      GdiObject o(GdiObject::Brush);
      o.brush = MetafilePlayer::MakeBrush(r.U32(12), MetafilePlayer::ColorRef(r.U32(16)), r.U32(20));
      player.CreateObjectAt(r.U32(8), o);
      break;
    }
    case 40: player.DeleteObject(r.U32(8)); break;
    case 42: player.Ellipse(BoxAt(r, 8)); break;
    case 43: player.Rectangle(BoxAt(r, 8)); break;
    case 44: player.RoundRect(BoxAt(r, 8), QSizeF(r.I32(24), r.I32(28))); break;
    // Arc, chord, pie and arc-to share one layout: a box followed by start and end points.
    case 45: case 46: case 47: case 55: {
      const ArcKind kind = rec.type == 45 ? ArcKind::Arc : rec.type == 46 ? ArcKind::Chord
                           : rec.type == 47 ? ArcKind::Pie : ArcKind::ArcTo;
      player.Arc(kind, BoxAt(r, 8), PointAt(r, 24), PointAt(r, 32));
      break;
    }
    // Palettes take their object slot so that later indexes stay in step, but they draw nothing.
    case 49: player.CreateObjectAt(r.U32(8), GdiObject(GdiObject::Other)); break;  // palette
    case 54: player.LineTo(PointAt(r, 8)); break;
    case 59: player.BeginPath(); break;
    case 60: player.EndPath(); break;
    case 61: player.CloseFigure(); break;
    case 62: player.DrawPath(true, false); break;
    case 63: player.DrawPath(true, true); break;
    case 64: player.DrawPath(false, true); break;
    case 67: player.SelectClipPath(r.U32(8)); break;
    case 68: player.AbortPath(); break;
    case 75: {
      const std::uint32_t mode = r.U32(12);
      // With no region data, only a copy changes the clip, by removing it; other modes leave it as
      // it is.
      if (r.U32(8) == 0) {
        if (mode == 5) player.SetDeviceClip(nullptr, false);  // RGN_COPY of nothing: no clipping
        break;
      }
      // Only intersect (1) and copy (5) are played; other combine modes leave the clip unchanged.
      if (mode != 1 && mode != 5) break;
      const std::uint64_t count = r.U32(24);
      // The rectangles start at 48, after the record head and the region data header, and take 16
      // bytes each.
      if (count > r.Size() / 16) throw EPictureError("The metafile is damaged.");
      QPainterPath region;
      region.setFillRule(Qt::WindingFill);
      for (std::size_t i = 0; i < count; ++i) region.addRect(BoxAt(r, 48 + 16 * i).normalized());
      player.SetDeviceClip(&region, mode == 1);
      break;
    }
    case 76: case 77: Blit(player, r, rec.type == 77); break;
    case 81: {
      // Colour-table usage other than 0 means palette indexes, which are not drawn.
      if (r.U32(64) != 0) break;  // palette indexes
      const auto info = Block(r, 48);
      // The destination size is read from 72 and 76, after the fields it shares with the source
      // rectangle.
      player.Bitmap(QRectF(r.I32(24), r.I32(28), r.I32(72), r.I32(76)), DecodeDib(info, Block(r, 56)),
                    QRectF(r.I32(32), r.I32(36), r.I32(40), r.I32(44)), DibIsBottomUp(info));
      break;
    }
    case 82: player.CreateObjectAt(r.U32(8), Font(r)); break;
    case 83: case 84: {
      const std::uint32_t options = r.U32(52);
      if (options & 0x10) break;  // glyph indexes of a font we do not have
      // The character count and string offset come from the record's emitted-text block; the
      // offset is relative to the record.
      const std::size_t chars = r.U32(44), at = r.U32(48);
      const QString text = rec.type == 84 ? Utf16Text(r, at, chars) : MetafileText8(r.Sub(at, chars));
      player.Text(PointAt(r, 36), text, options, BoxAt(r, 56));
      break;
    }
    case 93: case 94: {
      GdiObject o(GdiObject::Brush);
      // A colour-table usage other than RGB gets a plain grey brush instead of the pattern.
      o.brush = r.U32(12) == 0 ? QBrush(DecodeDib(Block(r, 16), Block(r, 24))) : QBrush(QColor(128, 128, 128));
      player.CreateObjectAt(r.U32(8), o);
      break;
    }
    case 95: player.CreateObjectAt(r.U32(8), ExtPen(r)); break;
    default: break;  // comments (and the EMF+ records inside them), palettes and the rarer records
  }
}

}  // namespace

QImage DecodeEmf(std::span<const std::uint8_t> bytes) {
  // Records are read through r, so every offset below counts from the start of the file.
  const ByteReader r(bytes, "The metafile");
  if (!r.Has(0, kMinHeaderSize) || r.U32(0) != kEmrHeader || r.U32(40) != kEmfSignature)
    throw EPictureError("The file is not an enhanced metafile.");
  const std::size_t headerSize = r.U32(4);
  // Records must start on a 4-byte boundary, so the header size has to be a multiple of 4.
  if (headerSize < kMinHeaderSize || headerSize % 4) throw EPictureError("The metafile is damaged.");
  const QSizeF devicePixels(r.I32(72), r.I32(76)), deviceMm(r.I32(80), r.I32(84));
  if (devicePixels.width() <= 0 || devicePixels.height() <= 0 || deviceMm.width() <= 0 || deviceMm.height() <= 0)
    throw EPictureError("The metafile is damaged.");
  // Device millimetres turn the frame into device pixels: for example, 1920 pixels over 508 mm
  // gives about 3.78 pixels per mm.
  const QSizeF pixelsPerMm(devicePixels.width() / deviceMm.width(), devicePixels.height() / deviceMm.height());

  std::vector<Record> records;
  for (std::size_t pos = headerSize;;) {
    r.Need(pos, 8);
    const std::uint32_t type = r.U32(pos), size = r.U32(pos + 4);
    // A size of at least 8 guarantees progress; a file without an end-of-file record runs into
    // Need at its end and throws.
    if (size < 8 || size % 4) throw EPictureError("The metafile is damaged.");
    r.Need(pos, size);
    if (type == kEmrEof) break;
    records.push_back({pos, size, type});
    pos += size;
  }

  // The frame (hundredths of a millimetre) is the picture; its size at 96 dpi is the image's.
  const QRectF frameMm(QPointF(r.I32(24) / 100.0, r.I32(28) / 100.0), QPointF(r.I32(32) / 100.0, r.I32(36) / 100.0));
  QRectF frame(QPointF(frameMm.left() * pixelsPerMm.width(), frameMm.top() * pixelsPerMm.height()),
               QPointF(frameMm.right() * pixelsPerMm.width(), frameMm.bottom() * pixelsPerMm.height()));
  int width = PixelsAt96Dpi(frameMm.width(), 25.4), height = PixelsAt96Dpi(frameMm.height(), 25.4);
  if (frameMm.width() <= 0 || frameMm.height() <= 0) {  // no frame: the bounds, in device pixels
    // The bounds are inclusive, so one is added to the right and bottom edges to make the width
    // and height.
    frame = QRectF(QPointF(r.I32(8), r.I32(12)), QPointF(r.I32(16) + 1.0, r.I32(20) + 1.0));
    width = PixelsAt96Dpi(frame.width(), 96);
    height = PixelsAt96Dpi(frame.height(), 96);
    // An empty bounds rectangle yields a zero size, which CheckPictureSize then checks.
    if (frame.width() <= 0 || frame.height() <= 0) width = height = 0;
  }
  CheckPictureSize(width, height);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw EPictureError("Not enough memory for the metafile.");
  image.fill(Qt::transparent);
  {
    // The frame's top-left corner moves to the origin, and the frame is scaled onto the whole
    // image.
    const QTransform base = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                            QTransform::fromScale(width / frame.width(), height / frame.height());
    // The braces end the player's life before the image is returned.
    MetafilePlayer player(image, base, true, pixelsPerMm);
    for (const Record& rec : records) Play(player, r, rec);
  }
  return image;
}

}  // namespace pictures
