/*
 * Draws the tree's folder and page icons, the program icon and the drag-copy cursor in code
 * instead of loading image files. Folder and page images are painted with QPainter through
 * GridIconImage, and the low-colour flag picks plain standard colours. DrawnIcon turns a function
 * of pixel size into a QIcon. The program icon is a list of shapes that both the raster and the
 * SVG output render.
 */
#include "TreeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/IconShapes.h"
#include "widgets/DrawnIcon.h"

namespace {
struct TFolderColors {
  QColor Light;
  QColor Dark;
};

// Yellow, red, green, blue, violet, cyan.
TFolderColors FolderColors(int tag, bool lowColor) {
  // tag must lie in 0..TagCount-1, because it indexes both tables directly.
  static const TFolderColors high[TagCount] = {
      {{255, 214, 90}, {196, 148, 20}},  {{238, 96, 86}, {170, 30, 30}},
      {{120, 200, 100}, {40, 120, 40}},  {{110, 150, 235}, {30, 70, 170}},
      {{190, 120, 220}, {110, 40, 150}}, {{100, 215, 225}, {0, 128, 140}}};
  // The 16 standard colours: the bright entry and its dark twin.
  static const TFolderColors low[TagCount] = {
      {{255, 255, 0}, {128, 128, 0}}, {{255, 0, 0}, {128, 0, 0}},
      {{0, 255, 0}, {0, 128, 0}},     {{0, 0, 255}, {0, 0, 128}},
      {{255, 0, 255}, {128, 0, 128}}, {{0, 255, 255}, {0, 128, 128}}};
  return lowColor ? low[tag] : high[tag];
}

QImage Folder(int pixels, int tag, bool open, bool lowColor) {
  TFolderColors colors = FolderColors(tag, lowColor);
  return GridIconImage(pixels, !lowColor, [&](QPainter& p) {
    // In full colour, the outline is the dark shade darkened by a factor of 1.5. For example,
    // yellow (196,148,20) becomes about (131,99,13).
    QColor outline = lowColor ? QColor(0, 0, 0) : colors.Dark.darker(150);
    p.setPen(outline);
    // The tab and the back of the folder.
    p.setBrush(colors.Dark);
    p.drawPolygon(QPolygon({{1, 3}, {5, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}}));
    p.setBrush(colors.Light);
    if (open) {
      // The front flap tilted forward.
      p.drawPolygon(QPolygon({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
    } else {
      p.drawRect(1, 6, 13, 7);
      if (!lowColor) {
        // A lighter line just inside the front's top edge at y 6, drawn only when full colour
        // allows shading.
        p.setPen(colors.Light.lighter(125));
        p.drawLine(2, 7, 13, 7);
      }
    }
  });
}

QImage Page(int pixels, bool lowColor) {
  return GridIconImage(pixels, !lowColor, [&](QPainter& p) {
    p.setPen(lowColor ? QColor(0, 0, 0) : QColor(80, 80, 80));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    p.drawPolyline(QPolygon({{10, 1}, {10, 4}, {13, 4}}));
    p.setPen(lowColor ? QColor(0, 0, 128) : QColor(110, 140, 200));
    for (int y = 6; y <= 12; y += 2) p.drawLine(5, y, 11, y);
  });
}
}  // namespace

QList<QIcon> MakeTreeImages(bool lowColor) {
  QList<QIcon> images;
  // Each tag adds its closed folder and then its open one, so tag t's folders sit at 2*t and
  // 2*t+1. The page appended last lands at 12, matching PageImageIndex and TreeImageCount.
  for (int tag = 0; tag < TagCount; ++tag)
    for (bool open : {false, true})
      images << DrawnIcon([=](int pixels) { return Folder(pixels, tag, open, lowColor); });
  images << DrawnIcon([=](int pixels) { return Page(pixels, lowColor); });
  return images;
}

namespace {
// The program's icon: a folder with a sheet of lined paper in it.
std::vector<TIconShape> AppIconShapes() {
  TFolderColors folder = FolderColors(0, false);
  QColor edge = folder.Dark.darker(150);
  std::vector<TIconShape> shapes = {
      {{{1, 6}, {10, 6}, {13, 9}, {30, 9}, {30, 29}, {1, 29}}, edge, 1, folder.Dark},
      {{{8, 2}, {22, 2}, {27, 7}, {27, 26}, {8, 26}}, QColor(80, 80, 80), 1, Qt::white},
  };
  // Rule lines at y 9, 13, 17 and 21.
  for (int y = 9; y <= 21; y += 4)
    shapes.push_back({{{11.0, double(y)}, {24.0, double(y)}}, QColor(110, 140, 200), 1.5, {}});
  // The front is pushed last so it is painted over the sheet. It hides everything below y 16,
  // including the two lower rule lines.
  shapes.push_back({{{4, 16}, {31, 16}, {29, 29}, {1, 29}}, edge, 1, folder.Light});
  return shapes;
}
}  // namespace

// The image and the SVG are built from the same shape list, so they match.
QImage AppIconImage(int size) {
  return RenderIconShapes(AppIconShapes(), size);
}

QByteArray AppIconSvg() {
  return IconShapesSvg(AppIconShapes());
}

QIcon MakeAppIcon() {
  QList<QSize> sizes;
  for (int size : AppIconSizes) sizes << QSize(size, size);
  return DrawnIcon(AppIconImage, sizes);
}

QPixmap MakeDragCopyCursorPixmap(qreal ratio) {
  // The size never drops below 32 pixels: ratio 1.5 gives 48, and ratio 0.5 still gives 32.
  const int pixels = std::max(32, qRound(32 * ratio));
  QPixmap pixmap = QPixmap::fromImage(GridIconImage(pixels, true, [](QPainter& p) {
    // The arrow, its tip at the hot spot (0, 0).
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}}));
    // The page under it.
    p.drawRect(9, 15, 10, 12);
    p.drawLine(11, 19, 17, 19);
    p.drawLine(11, 22, 17, 22);
    // The box with the plus sign.
    p.drawRect(18, 22, 8, 8);
    p.drawLine(20, 26, 24, 26);
    p.drawLine(22, 24, 22, 28);
  }, 32));
  // A 48-pixel drawing with ratio 1.5 still shows as 32 logical pixels, so the hot spot stays at
  // the arrow's tip.
  pixmap.setDevicePixelRatio(pixels / 32.0);
  return pixmap;
}
