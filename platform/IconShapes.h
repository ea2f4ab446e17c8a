// An icon drawn as a list of shapes on a 32-unit square, so the same drawing gives the pixel
// sizes and the SVG file that the desktop is handed.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <vector>

struct TIconShape {
  std::vector<QPointF> Points;
  QColor Pen;  // invalid: no outline
  double PenWidth = 1;
  QColor Fill;  // invalid: an open line
};

QImage RenderIconShapes(const std::vector<TIconShape>& shapes, int size);
QByteArray IconShapesSvg(const std::vector<TIconShape>& shapes);
