/*
 * Wraps a drawing function in an icon engine that draws each requested square size afresh and
 * caches the result per size and per disabled state. Every request Qt makes (pixmap, scaledPixmap
 * or paint) ends in pixmap(), which works in device pixels, looks up the cache and only on a miss
 * calls the drawing and, for a disabled icon, the style's greying. BlankIconImage and
 * GridIconImage give drawings their canvas; TIconLabel paints through paint() on each repaint, so
 * the current screen's ratio picks the size.
 */
#include "DrawnIcon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <memory>

namespace {

class TDrawnIconEngine : public QIconEngine {
 public:
  TDrawnIconEngine(TIconDrawing drawing, QList<QSize> sizes)
      : FDrawing(std::move(drawing)), FSizes(std::move(sizes)) {}

  // The copy shares the drawing and sizes but starts with an empty cache.
  QIconEngine* clone() const override { return new TDrawnIconEngine(FDrawing, FSizes); }
  QString key() const override { return QStringLiteral("zabo-drawn"); }
  bool isNull() override { return false; }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return FSizes; }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    // A non-square request gets the square of its shorter side (32×20 gives 20×20), matching what
    // pixmap() draws.
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }

  // Size is in device pixels: QIcon::pixmap(size, ratio) asks for size × ratio.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    if (side <= 0) return {};
    // Selected items keep their own colours; a disabled picture is greyed as the style does it.
    const bool disabled = mode == QIcon::Disabled;
    // The side shifted left one bit with the disabled flag in the low bit: side 24 is key 48,
    // disabled 49; active and selected modes share the normal entry.
    const quint64 key = quint64(side) << 1 | quint64(disabled);
    auto cached = FCache.constFind(key);
    if (cached != FCache.constEnd()) return *cached;
    QPixmap pixmap = QPixmap::fromImage(FDrawing(side));
    // Without an application object there is no style to ask, so the disabled picture stays
    // undimmed.
    if (disabled && qApp) {
      QStyleOption option;
      option.palette = QApplication::palette();
      pixmap = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    }
    FCache.insert(key, pixmap);
    return pixmap;
  }

  // Qt 6.8 and later ask here, with the size in device-independent pixels and the screen's
  // ratio; earlier versions ask pixmap() above with the size in device pixels.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // A 16×16 request at scale 1.5 draws 24 device pixels, then shows them as 16 logical ones.
    QPixmap drawn = pixmap(size * scale, mode, state);
    drawn.setDevicePixelRatio(scale);
    return drawn;
#else
    (void)scale;
    return pixmap(size, mode, state);
#endif
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
             QIcon::State state) override {
    const qreal ratio = PaintRatio(*painter);
    const int side = std::min(rect.width(), rect.height());
    // A 20×16 rect at ratio 2 draws a 32-pixel picture, placed 2 pixels in from the left to centre
    // it.
    QPixmap drawn = pixmap(QSize(side, side) * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    const QRect target(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2,
                       side, side);
    painter->drawPixmap(target, drawn);
  }

 private:
  TIconDrawing FDrawing;
  QList<QSize> FSizes;
  QHash<quint64, QPixmap> FCache;
};

}  // namespace

qreal PaintRatio(const QPainter& painter) {
  // Asks the engine's device first, then the painter's device, and takes 1 when neither exists.
  if (const QPaintEngine* engine = painter.paintEngine())
    if (const QPaintDevice* target = engine->paintDevice()) return target->devicePixelRatio();
  return painter.device() ? painter.device()->devicePixelRatio() : 1.0;
}

QIcon DrawnIcon(TIconDrawing drawing, QList<QSize> sizes) {
  return QIcon(new TDrawnIconEngine(std::move(drawing), std::move(sizes)));
}

QImage BlankIconImage(int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage's pixels are uninitialised, so the fill is needed.
  image.fill(Qt::transparent);
  return image;
}

QImage GridIconImage(int pixels, bool smooth, const std::function<void(QPainter&)>& draw,
                     int grid) {
  QImage image = BlankIconImage(pixels);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  // At the grid size nothing is scaled or smoothed, so each grid coordinate hits one device pixel;
  // at 32 pixels on a 16 grid the scale is 2 and the half-pixel shift is one device pixel.
  if (pixels != grid) {
    p.scale(pixels / double(grid), pixels / double(grid));
    p.translate(0.5, 0.5);
    p.setRenderHint(QPainter::Antialiasing, smooth);
  }
  draw(p);
  return image;
}

TIconLabel::TIconLabel(const QIcon& icon, int size, QWidget* parent)
    : QLabel(parent), FIcon(icon), FSize(size) {
  setFixedSize(size, size);
}

void TIconLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Painting through the icon each time lets the engine read this painter's ratio, so moving to
  // another screen redraws at its density.
  FIcon.paint(&painter, QRect(0, 0, FSize, FSize));
}
