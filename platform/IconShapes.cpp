#include "IconShapes.h"

#include <QPainter>
#include <QPolygonF>

namespace {
constexpr double Grid = 32.0;
}

QImage RenderIconShapes(const std::vector<TIconShape>& shapes, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.scale(size / Grid, size / Grid);
  for (const TIconShape& shape : shapes) {
    painter.setPen(shape.Pen.isValid() ? QPen(shape.Pen, shape.PenWidth) : QPen(Qt::NoPen));
    QPolygonF polygon(QList<QPointF>(shape.Points.begin(), shape.Points.end()));
    if (shape.Fill.isValid()) {
      painter.setBrush(shape.Fill);
      painter.drawPolygon(polygon);
    } else {
      painter.drawPolyline(polygon);
    }
  }
  return image;
}

QByteArray IconShapesSvg(const std::vector<TIconShape>& shapes) {
  QByteArray svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
      "viewBox=\"0 0 32 32\">\n";
  for (const TIconShape& shape : shapes) {
    QByteArray points;
    for (const QPointF& point : shape.Points)
      points += QByteArray::number(point.x()) + "," + QByteArray::number(point.y()) + " ";
    svg += QByteArray(shape.Fill.isValid() ? "  <polygon" : "  <polyline") + " points=\"" +
           points.trimmed() + "\" fill=\"" +
           (shape.Fill.isValid() ? shape.Fill.name().toLatin1() : QByteArray("none")) + "\"";
    if (shape.Pen.isValid())
      svg += " stroke=\"" + shape.Pen.name().toLatin1() + "\" stroke-width=\"" +
             QByteArray::number(shape.PenWidth) + "\"";
    svg += "/>\n";
  }
  return svg + "</svg>\n";
}
