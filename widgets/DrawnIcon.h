// An icon the program draws itself, drawn afresh at the pixel size it is shown at: on a screen of
// 1.5 or 2 device pixels per pixel it gets a drawing of 24 or 32 pixels, never a 16-pixel one
// scaled up. Pictures are kept per pixel size once drawn.
#pragma once

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QSize>
#include <functional>

class QPainter;

// Draws the picture as a square of the given number of device pixels.
using TIconDrawing = std::function<QImage(int pixels)>;

// Sizes: what the icon reports as its natural sizes (the window manager takes those for a
// window's icon); any other size is drawn as well.
QIcon DrawnIcon(TIconDrawing drawing, QList<QSize> sizes = {QSize(16, 16)});

// The device pixel ratio of what the painter really draws on: a widget's painting lands in its
// window's backing store, or in the picture the widget is rendered into.
qreal PaintRatio(const QPainter& painter);

// A square image of the given pixel size, transparent, for a drawing to paint on.
QImage BlankIconImage(int pixels);

// A picture designed pixel by pixel on a grid (16 pixels unless given): at the grid's size it is drawn exactly so; at any
// other size the same lines are drawn scaled and shifted half a grid pixel, so that a line covers
// whole device pixels where the scale allows, smoothed when asked (never for the 16-colour sets,
// which must keep their colours).
QImage GridIconImage(int pixels, bool smooth, const std::function<void(QPainter&)>& draw,
                     int grid = 16);

// A label showing an icon, drawn for the screen the label is on now (a pixmap set once would keep
// the density of the screen the window opened on).
class TIconLabel : public QLabel {
 public:
  TIconLabel(const QIcon& icon, int size, QWidget* parent = nullptr);
  QIcon Icon() const { return FIcon; }
  QSize sizeHint() const override { return {FSize, FSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QIcon FIcon;
  int FSize;
};
