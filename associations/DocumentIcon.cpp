#include "DocumentIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <vector>

namespace {

constexpr double Grid = 32.0;  // the shapes are drawn on a 32 × 32 grid

struct TShape {
  std::vector<QPointF> Points;
  const char* Fill;
  const char* Stroke;  // nullptr: no outline
};

const std::vector<TShape>& Shapes() {
  static const std::vector<TShape> shapes = [] {
    std::vector<TShape> s = {
        {{{6.5, 1.5}, {20.5, 1.5}, {26.5, 7.5}, {26.5, 30.5}, {6.5, 30.5}}, "#ffffff", "#505050"},
        {{{20.5, 1.5}, {20.5, 7.5}, {26.5, 7.5}}, "#d8d8d8", "#505050"},
    };
    for (int line = 0; line < 5; ++line) {
      double y = 11 + 3 * line;
      double right = line == 4 ? 17 : 23;
      s.push_back({{{9, y}, {right, y}, {right, y + 1}, {9, y + 1}}, "#4a7cc0", nullptr});
    }
    // The folder of the program's icon, small, in the lower right corner.
    s.push_back(
        {{{15.5, 21.5}, {20.5, 21.5}, {21.5, 22.5}, {30.5, 22.5}, {30.5, 30.5}, {15.5, 30.5}},
         "#f2c230",
         "#9a7410"});
    return s;
  }();
  return shapes;
}

}  // namespace

QImage DocumentIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / Grid, size / Grid);
  for (const TShape& shape : Shapes()) {
    QPolygonF polygon(QList<QPointF>(shape.Points.begin(), shape.Points.end()));
    painter.setBrush(QColor(shape.Fill));
    painter.setPen(shape.Stroke ? QPen(QColor(shape.Stroke), 1.0) : QPen(Qt::NoPen));
    painter.drawPolygon(polygon);
  }
  return image;
}

QByteArray DocumentIconSvg() {
  QByteArray svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
      "viewBox=\"0 0 32 32\">\n";
  for (const TShape& shape : Shapes()) {
    svg += "  <polygon points=\"";
    for (std::size_t i = 0; i < shape.Points.size(); ++i) {
      if (i) svg += ' ';
      svg +=
          QByteArray::number(shape.Points[i].x()) + ',' + QByteArray::number(shape.Points[i].y());
    }
    svg += QByteArray("\" fill=\"") + shape.Fill + '"';
    if (shape.Stroke) svg += QByteArray(" stroke=\"") + shape.Stroke + "\" stroke-width=\"1\"";
    svg += "/>\n";
  }
  svg += "</svg>\n";
  return svg;
}
