// The drawing state of a Windows device context, played onto a QPainter. The WMF and EMF readers
// decode records into these calls; coordinates are the metafile's logical ones.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictures {

struct LogFont {
  double height = 0;  // negative: character height, positive: cell height, 0: default
  int escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  QString face;
};

struct GdiObject {
  enum Kind { Empty, Pen, Brush, Font, Other };
  explicit GdiObject(Kind k = Empty) : kind(k) {}
  Kind kind;
  QPen pen;
  QBrush brush;
  LogFont font;
};

enum class ArcKind { Arc, ArcTo, Chord, Pie };

class MetafilePlayer {
 public:
  // `base` maps the metafile's device units onto the image. A WMF always maps its window onto
  // the frame, as Windows does when it places a metafile; an EMF follows its own mapping mode,
  // with the reference device's pixels per millimetre for the metric and English modes.
  MetafilePlayer(QImage& image, const QTransform& base, bool enhanced, QSizeF devicePixelsPerMm);
  ~MetafilePlayer();

  static QColor ColorRef(std::uint32_t value);
  static QPen MakePen(std::uint32_t style, double width, QColor color);
  static QBrush MakeBrush(std::uint32_t style, QColor color, std::uint32_t hatch);

  // Objects: WMF places a new object in the lowest free slot, EMF names the slot.
  void CreateObject(GdiObject object);
  void CreateObjectAt(std::uint32_t index, GdiObject object);
  void SelectObject(std::uint32_t index);
  void DeleteObject(std::uint32_t index);

  // Device context state.
  void SetTextColor(QColor c) { S.textColor = c; }
  void SetBkColor(QColor c) { S.bkColor = c; }
  void SetBkMode(std::uint32_t mode) { S.opaque = mode == 2; }
  void SetPolyFillMode(std::uint32_t mode) { S.fillRule = mode == 2 ? Qt::WindingFill : Qt::OddEvenFill; }
  void SetTextAlign(std::uint32_t align) { S.textAlign = align; }
  void SetMapMode(std::uint32_t mode);
  void SetWindowOrg(QPointF p) { S.winOrg = p; UpdateTransform(); }
  void SetWindowExt(QSizeF s);
  void SetViewportOrg(QPointF p) { S.vpOrg = p; UpdateTransform(); }
  void SetViewportExt(QSizeF s);
  void OffsetWindowOrg(QPointF d) { SetWindowOrg(S.winOrg + d); }
  void SetWorldTransform(const QTransform& t) { S.world = t; UpdateTransform(); }
  void ModifyWorldTransform(const QTransform& t, std::uint32_t mode);
  void SaveDc();
  void RestoreDc(int which);
  void IntersectClipRect(const QRectF& r);
  void SetDeviceClip(const QPainterPath* region, bool intersect);  // null: no clipping
  void SelectClipPath(std::uint32_t mode);

  // Drawing.
  void MoveTo(QPointF p);
  void LineTo(QPointF p);
  void Polyline(const QPolygonF& points, bool fromCurrent);
  void PolyBezier(const QPolygonF& points, bool fromCurrent);
  void Polygon(const std::vector<QPolygonF>& polygons);
  void PolyPolyline(const std::vector<QPolygonF>& lines);
  void Rectangle(const QRectF& r);
  void RoundRect(const QRectF& r, QSizeF corner);
  void Ellipse(const QRectF& r);
  void Arc(ArcKind kind, const QRectF& box, QPointF start, QPointF end);
  void FillRect(const QRectF& r, std::uint32_t rop);
  void Text(QPointF at, const QString& text, std::uint32_t options, const QRectF& rect);
  void Bitmap(const QRectF& dest, const QImage& image, QRectF source, bool bottomUp);

  // EMF paths.
  void BeginPath();
  void EndPath() { FInPath = false; }
  void AbortPath() { FInPath = false; FPath = QPainterPath(); }
  void CloseFigure() { FPath.closeSubpath(); }
  void DrawPath(bool fill, bool stroke);

 private:
  struct State {
    QPen pen{Qt::black, 0};
    QBrush brush{Qt::white};
    LogFont font;
    QColor textColor{Qt::black}, bkColor{Qt::white};
    bool opaque = true;
    std::uint32_t textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF current;
    std::uint32_t mapMode = 1;
    QPointF winOrg, vpOrg;
    QSizeF winExt{1, 1}, vpExt{1, 1};
    QTransform world;
  };

  void UpdateTransform();
  void Draw(const QPainterPath& shape, bool fill, bool stroke = true);
  void Stroke(const QPainterPath& line);
  void Select(const GdiObject& object);

  QPainter P;
  QTransform FBase, FFull;
  bool FEnhanced;
  QSizeF FPixelsPerMm;
  State S;
  std::vector<State> FSaved;
  std::vector<GdiObject> FObjects;
  std::size_t FFirstFree = 0;  // no free WMF slot below this one
  bool FInPath = false;
  QPainterPath FPath;
};

}  // namespace pictures
