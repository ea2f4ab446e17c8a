#include "pictures/MetafilePlayer.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "pictures/PanelPicture.h"

namespace pictures {
namespace {

// GDI's own numbers, as the records carry them.
enum MapMode : std::uint32_t { MM_TEXT = 1, MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH, MM_TWIPS,
                               MM_ISOTROPIC, MM_ANISOTROPIC };
constexpr std::uint32_t TA_UPDATECP = 1, TA_RIGHT = 2, TA_CENTER = 6, TA_BOTTOM = 8, TA_BASELINE = 24;
constexpr std::uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4;
constexpr std::uint32_t RGN_AND = 1;
constexpr std::uint32_t kMaxObjects = 65536;
constexpr std::size_t kMaxSavedStates = 1024;
constexpr double kDefaultTextPixels = 12;

// A font size the panel can draw: 1 to 4096 pixels. A damaged size or transform gives a huge,
// infinite or NaN size, which lround cannot turn into an int.
int FontPixelSize(double pixels) {
  if (!(pixels >= 1)) return 1;
  return static_cast<int>(std::lround(std::min(pixels, 4096.0)));
}

double UnitsPerMm(std::uint32_t mode) {
  switch (mode) {
    case MM_LOMETRIC: return 10;
    case MM_HIMETRIC: return 100;
    case MM_LOENGLISH: return 100 / 25.4;
    case MM_HIENGLISH: return 1000 / 25.4;
    case MM_TWIPS: return 1440 / 25.4;
    default: return 0;
  }
}

// The angle Qt's arc functions take for the point where the line from the centre towards p meets
// the ellipse (GDI gives arc ends as such radial points).
double ArcAngle(const QRectF& box, QPointF p) {
  const QPointF c = box.center();
  return std::atan2(-(p.y() - c.y()) / (box.height() / 2), (p.x() - c.x()) / (box.width() / 2)) * 180 / M_PI;
}

GdiObject StockObject(std::uint32_t n) {
  GdiObject o;
  auto brush = [&](QBrush b) { o.kind = GdiObject::Brush; o.brush = b; };
  auto pen = [&](QPen p) { o.kind = GdiObject::Pen; o.pen = p; };
  switch (n) {
    case 0: case 18: brush(QColor(255, 255, 255)); break;
    case 1: brush(QColor(192, 192, 192)); break;
    case 2: brush(QColor(128, 128, 128)); break;
    case 3: brush(QColor(64, 64, 64)); break;
    case 4: brush(QColor(0, 0, 0)); break;
    case 5: brush(Qt::NoBrush); break;
    case 6: pen(QPen(QColor(255, 255, 255), 0)); break;
    case 7: case 19: pen(QPen(QColor(0, 0, 0), 0)); break;
    case 8: pen(QPen(Qt::NoPen)); break;
    case 10: case 11: case 12: case 13: case 14: case 16: case 17: o.kind = GdiObject::Font; break;
    default: break;
  }
  return o;
}

}  // namespace

MetafilePlayer::MetafilePlayer(QImage& image, const QTransform& base, bool enhanced, QSizeF devicePixelsPerMm)
    : P(&image), FBase(base), FEnhanced(enhanced), FPixelsPerMm(devicePixelsPerMm) {
  if (!enhanced) S.mapMode = MM_ANISOTROPIC;
  UpdateTransform();
}

// Metafiles often leave states saved; the painter must not end with them.
MetafilePlayer::~MetafilePlayer() {
  for (; !FSaved.empty(); FSaved.pop_back()) P.restore();
}

QColor MetafilePlayer::ColorRef(std::uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

QPen MetafilePlayer::MakePen(std::uint32_t style, double width, QColor color) {
  QPen pen(color, std::max(0.0, width));
  switch (style & 0xF) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    case 5: pen.setStyle(Qt::NoPen); break;
    default: break;
  }
  const std::uint32_t cap = style & 0xF00, join = style & 0xF000;
  pen.setCapStyle(cap == 0x100 ? Qt::SquareCap : cap == 0x200 ? Qt::FlatCap : Qt::RoundCap);
  pen.setJoinStyle(join == 0x1000 ? Qt::BevelJoin : join == 0x2000 ? Qt::MiterJoin : Qt::RoundJoin);
  return pen;
}

QBrush MetafilePlayer::MakeBrush(std::uint32_t style, QColor color, std::uint32_t hatch) {
  if (style == 1) return Qt::NoBrush;
  if (style == 2) {
    static const Qt::BrushStyle hatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(color, hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
  }
  return QBrush(color);
}

void MetafilePlayer::CreateObject(GdiObject object) {
  while (FFirstFree < FObjects.size() && FObjects[FFirstFree].kind != GdiObject::Empty) ++FFirstFree;
  if (FFirstFree == FObjects.size()) {
    if (FObjects.size() >= kMaxObjects) throw EPictureError("The metafile is damaged (too many objects).");
    FObjects.emplace_back();
  }
  FObjects[FFirstFree++] = std::move(object);
}

void MetafilePlayer::CreateObjectAt(std::uint32_t index, GdiObject object) {
  if (index >= kMaxObjects) throw EPictureError("The metafile is damaged (object index out of range).");
  if (index >= FObjects.size()) FObjects.resize(index + 1);
  FObjects[index] = std::move(object);
}

void MetafilePlayer::SelectObject(std::uint32_t index) {
  if (FEnhanced && (index & 0x80000000u)) Select(StockObject(index & 0x7FFFFFFFu));
  else if (index < FObjects.size()) Select(FObjects[index]);
}

void MetafilePlayer::Select(const GdiObject& o) {
  switch (o.kind) {
    case GdiObject::Pen: S.pen = o.pen; break;
    case GdiObject::Brush: S.brush = o.brush; break;
    case GdiObject::Font: S.font = o.font; break;
    default: break;
  }
}

void MetafilePlayer::DeleteObject(std::uint32_t index) {
  if (index >= FObjects.size()) return;
  FObjects[index] = GdiObject();
  FFirstFree = std::min<std::size_t>(FFirstFree, index);
}

void MetafilePlayer::SetMapMode(std::uint32_t mode) {
  if (!FEnhanced || mode < MM_TEXT || mode > MM_ANISOTROPIC) return;
  S.mapMode = mode;
  UpdateTransform();
}

void MetafilePlayer::SetWindowExt(QSizeF s) {
  if (s.width() == 0 || s.height() == 0) return;
  S.winExt = s;
  UpdateTransform();
}

void MetafilePlayer::SetViewportExt(QSizeF s) {
  if (s.width() == 0 || s.height() == 0) return;
  S.vpExt = s;
  UpdateTransform();
}

void MetafilePlayer::ModifyWorldTransform(const QTransform& t, std::uint32_t mode) {
  switch (mode) {
    case 1: S.world = QTransform(); break;
    case 2: S.world = t * S.world; break;
    case 3: S.world = S.world * t; break;
    case 4: S.world = t; break;
    default: return;
  }
  UpdateTransform();
}

void MetafilePlayer::UpdateTransform() {
  double sx = 1, sy = 1;
  if (const double units = UnitsPerMm(S.mapMode)) {
    sx = FPixelsPerMm.width() / units;
    sy = -FPixelsPerMm.height() / units;
  } else if (S.mapMode == MM_ISOTROPIC || S.mapMode == MM_ANISOTROPIC) {
    sx = S.vpExt.width() / S.winExt.width();
    sy = S.vpExt.height() / S.winExt.height();
    if (S.mapMode == MM_ISOTROPIC) {
      const double m = std::min(std::abs(sx), std::abs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
  }
  const QTransform page = QTransform::fromTranslate(-S.winOrg.x(), -S.winOrg.y()) * QTransform::fromScale(sx, sy) *
                          QTransform::fromTranslate(S.vpOrg.x(), S.vpOrg.y());
  FFull = S.world * page * FBase;
  P.setWorldTransform(FFull);
}

void MetafilePlayer::SaveDc() {
  // Each level costs far more than its record: deeper nesting than any drawing needs is refused.
  if (FSaved.size() >= kMaxSavedStates) throw EPictureError("The metafile is damaged (too many saved states).");
  FSaved.push_back(S);
  P.save();
}

void MetafilePlayer::RestoreDc(int which) {
  const long count = which < 0 ? -static_cast<long>(which) : static_cast<long>(FSaved.size()) - which + 1;
  if (count < 1 || count > static_cast<long>(FSaved.size())) return;
  for (long i = 0; i < count; ++i) {
    S = FSaved.back();
    FSaved.pop_back();
    P.restore();
  }
  UpdateTransform();
}

void MetafilePlayer::IntersectClipRect(const QRectF& r) { P.setClipRect(r.normalized(), Qt::IntersectClip); }

void MetafilePlayer::SetDeviceClip(const QPainterPath* region, bool intersect) {
  if (!region) {
    P.setClipping(false);
    return;
  }
  P.setWorldTransform(FBase);
  P.setClipPath(*region, intersect ? Qt::IntersectClip : Qt::ReplaceClip);
  P.setWorldTransform(FFull);
}

void MetafilePlayer::SelectClipPath(std::uint32_t mode) {
  P.setClipPath(FPath, mode == RGN_AND ? Qt::IntersectClip : Qt::ReplaceClip);
  FPath = QPainterPath();
}

void MetafilePlayer::Draw(const QPainterPath& shape, bool fill, bool stroke) {
  if (FInPath) {
    FPath.addPath(shape);
    return;
  }
  P.setBackgroundMode(S.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
  P.setBackground(S.bkColor);
  P.setPen(stroke ? S.pen : QPen(Qt::NoPen));
  P.setBrush(fill ? S.brush : QBrush(Qt::NoBrush));
  P.drawPath(shape);
}

void MetafilePlayer::Stroke(const QPainterPath& line) { Draw(line, false); }

void MetafilePlayer::MoveTo(QPointF p) {
  S.current = p;
  if (FInPath) FPath.moveTo(p);
}

void MetafilePlayer::LineTo(QPointF p) { Polyline(QPolygonF{p}, true); }

void MetafilePlayer::Polyline(const QPolygonF& points, bool fromCurrent) {
  if (points.isEmpty()) return;
  QPainterPath local;
  QPainterPath& target = FInPath ? FPath : local;
  qsizetype first = 0;
  if (!fromCurrent) target.moveTo(points[first++]);
  else if (!FInPath || target.elementCount() == 0) target.moveTo(S.current);
  for (qsizetype i = first; i < points.size(); ++i) target.lineTo(points[i]);
  if (fromCurrent) S.current = points.back();
  if (!FInPath) Stroke(local);
}

void MetafilePlayer::PolyBezier(const QPolygonF& points, bool fromCurrent) {
  QPainterPath local;
  QPainterPath& target = FInPath ? FPath : local;
  qsizetype i = 0;
  if (!fromCurrent) {
    if (points.isEmpty()) return;
    target.moveTo(points[i++]);
  } else if (!FInPath || target.elementCount() == 0) {
    target.moveTo(S.current);
  }
  for (; i + 2 < points.size(); i += 3) target.cubicTo(points[i], points[i + 1], points[i + 2]);
  if (fromCurrent && i > 0) S.current = points[i - 1];
  if (!FInPath) Stroke(local);
}

void MetafilePlayer::Polygon(const std::vector<QPolygonF>& polygons) {
  QPainterPath path;
  path.setFillRule(S.fillRule);
  for (const QPolygonF& polygon : polygons) {
    if (polygon.size() < 2) continue;
    path.addPolygon(polygon);
    path.closeSubpath();
  }
  Draw(path, true);
}

void MetafilePlayer::PolyPolyline(const std::vector<QPolygonF>& lines) {
  for (const QPolygonF& line : lines) Polyline(line, false);
}

void MetafilePlayer::Rectangle(const QRectF& r) {
  QPainterPath path;
  path.addRect(r.normalized());
  Draw(path, true);
}

void MetafilePlayer::RoundRect(const QRectF& r, QSizeF corner) {
  QPainterPath path;
  path.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
  Draw(path, true);
}

void MetafilePlayer::Ellipse(const QRectF& r) {
  QPainterPath path;
  path.addEllipse(r.normalized());
  Draw(path, true);
}

void MetafilePlayer::Arc(ArcKind kind, const QRectF& rawBox, QPointF start, QPointF end) {
  const QRectF box = rawBox.normalized();
  if (box.width() <= 0 || box.height() <= 0) return;
  const double a0 = ArcAngle(box, start);
  double sweep = ArcAngle(box, end) - a0;
  while (sweep <= 0) sweep += 360;  // GDI draws counter-clockwise; equal ends make a full turn
  QPainterPath path;
  if (kind == ArcKind::Pie) {
    path.moveTo(box.center());
    path.arcTo(box, a0, sweep);
    path.closeSubpath();
  } else {
    path.arcMoveTo(box, a0);
    if (kind == ArcKind::ArcTo) {
      const QPointF arcStart = path.currentPosition();
      path = QPainterPath(S.current);
      path.lineTo(arcStart);
    }
    path.arcTo(box, a0, sweep);
    if (kind == ArcKind::Chord) path.closeSubpath();
  }
  if (kind == ArcKind::ArcTo) S.current = path.currentPosition();
  if (kind == ArcKind::ArcTo && FInPath) {
    FPath.connectPath(path);
    return;
  }
  Draw(path, kind == ArcKind::Chord || kind == ArcKind::Pie);
}

void MetafilePlayer::FillRect(const QRectF& r, std::uint32_t rop) {
  QBrush brush;
  switch (rop) {
    case 0x00F00021: brush = S.brush; break;  // PATCOPY
    case 0x00000042: brush = QColor(0, 0, 0); break;  // BLACKNESS
    case 0x00FF0062: brush = QColor(255, 255, 255); break;  // WHITENESS
    default: return;
  }
  P.fillRect(r.normalized(), brush);
}

void MetafilePlayer::Text(QPointF at, const QString& text, std::uint32_t options, const QRectF& rect) {
  if (FInPath) return;
  P.save();
  if ((options & ETO_CLIPPED) && !rect.isNull()) P.setClipRect(rect.normalized(), Qt::IntersectClip);
  if ((options & ETO_OPAQUE) && !rect.isNull()) P.fillRect(rect.normalized(), S.bkColor);
  const bool updateCp = S.textAlign & TA_UPDATECP;
  const QPointF reference = updateCp ? S.current : at;
  const QPointF device = FFull.map(reference);
  const double scaleX = std::hypot(FFull.m11(), FFull.m12()), scaleY = std::hypot(FFull.m21(), FFull.m22());

  QFont font(S.font.face.isEmpty() ? QStringLiteral("Arial") : S.font.face);
  const double pixels = S.font.height == 0 ? kDefaultTextPixels : std::abs(S.font.height) * scaleY;
  font.setPixelSize(FontPixelSize(pixels));
  if (S.font.height > 0) {  // a cell height: the em is smaller by the font's leading
    const double cell = QFontMetricsF(font).height();
    if (cell > 0) font.setPixelSize(FontPixelSize(pixels * pixels / cell));
  }
  font.setWeight(static_cast<QFont::Weight>(std::clamp(S.font.weight ? S.font.weight : 400, 1, 1000)));
  font.setItalic(S.font.italic);
  font.setUnderline(S.font.underline);
  font.setStrikeOut(S.font.strikeOut);
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(text);

  P.resetTransform();
  P.translate(device);
  P.rotate(S.font.escapement / -10.0);  // in double: the file may hold the most negative int
  double x = 0, y = 0;
  if ((S.textAlign & TA_CENTER) == TA_CENTER) x = -width / 2;
  else if (S.textAlign & TA_RIGHT) x = -width;
  if ((S.textAlign & TA_BASELINE) == TA_BASELINE) y = 0;
  else if (S.textAlign & TA_BOTTOM) y = -metrics.descent();
  else y = metrics.ascent();
  if (S.opaque) P.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.ascent() + metrics.descent()), S.bkColor);
  P.setFont(font);
  P.setPen(S.textColor);
  P.drawText(QPointF(x, y), text);
  P.restore();
  if (updateCp && scaleX > 0) S.current = reference + QPointF(width / scaleX * (FFull.m11() < 0 ? -1 : 1), 0);
}

void MetafilePlayer::Bitmap(const QRectF& dest, const QImage& image, QRectF source, bool bottomUp) {
  if (FInPath || image.isNull() || source.width() <= 0 || source.height() <= 0) return;
  if (bottomUp) source.moveTop(image.height() - source.top() - source.height());
  P.save();
  P.setWorldTransform(QTransform(dest.width() / source.width(), 0, 0, dest.height() / source.height(), dest.x(), dest.y()) * FFull);
  P.drawImage(QRectF(0, 0, source.width(), source.height()), image, source);
  P.restore();
}

void MetafilePlayer::BeginPath() {
  FInPath = true;
  FPath = QPainterPath();
}

void MetafilePlayer::DrawPath(bool fill, bool stroke) {
  FInPath = false;
  FPath.setFillRule(S.fillRule);
  Draw(FPath, fill, stroke);
  FPath = QPainterPath();
}

}  // namespace pictures
