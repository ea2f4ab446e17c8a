/*
 * Draws every toolbar picture with QPainter in a 16 x 16 coordinate space. ToolbarIcon hands
 * DrawnIcon a callback that renders one picture at any requested pixel size. Render scales the
 * painter by pixels / 16, and Draw picks the picture from the enum and builds it from shared
 * helpers: a page with a folded corner, text lines, a folder, a plus badge, block arrows, a curved
 * turn arrow and a magnifier. Shared colour constants keep the pictures consistent with one
 * another.
 */
#include "ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QImage>

#include "widgets/DrawnIcon.h"

namespace {

// Every picture is drawn in a 16 x 16 space, scaled to the pixel size it is shown at.
const QColor Outline(60, 60, 60);
// Most coordinates end in .5 so that a one-unit pen at 16 pixels runs through the middle of a
// pixel row and stays sharp.
const QColor Paper(255, 255, 255);
const QColor FolderFace(240, 196, 80);
const QColor FolderDark(190, 140, 40);
const QColor Blue(40, 100, 190);
const QColor Green(40, 150, 60);
const QColor Red(200, 40, 40);

// Round joins and caps keep short strokes and sharp corners from looking clipped once scaled.
QPen Line(const QColor& color, qreal width = 1.0) {
  QPen pen(color, width);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  return pen;
}

void Page(QPainter& p, const QRectF& r) {
  QPainterPath path;
  // The top-right corner is cut off by fold on both edges. For New's rectangle (3.5, 1.5, 9, 13)
  // the right edge is 12.5, so the cut runs from (9, 1.5) to (12.5, 5).
  const qreal fold = 3.5;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - fold, r.top());
  path.lineTo(r.right(), r.top() + fold);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(Line(Outline));
  p.setBrush(Paper);
  p.drawPath(path);
  // These two lines draw the flap of the folded corner inside the cut.
  p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
  p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void TextLines(QPainter& p, const QRectF& r, int count) {
  p.setPen(Line(QColor(150, 150, 150)));
  for (int i = 0; i < count; ++i) {
    // Lines run 2 units apart, starting 2.5 below the top and inset 2 on each side. For Copy (top
    // 6.5, three lines) they fall at y 9, 11 and 13.
    const qreal y = r.top() + 2.5 + i * 2;
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
  }
}

void Folder(QPainter& p, const QColor& face, const QColor& dark) {
  QPainterPath back;
  back.moveTo(1.5, 3.5);
  back.lineTo(6, 3.5);
  back.lineTo(7.5, 5);
  back.lineTo(14.5, 5);
  back.lineTo(14.5, 13.5);
  back.lineTo(1.5, 13.5);
  back.closeSubpath();
  // The back panel with its tab is filled dark, and the face rectangle then covers its lower part,
  // so only the tab and a strip above y 6.5 stay dark.
  p.setPen(Line(dark.darker(130)));
  p.setBrush(dark);
  p.drawPath(back);
  p.setBrush(face);
  p.drawRect(QRectF(1.5, 6.5, 13, 7));
}

void Plus(QPainter& p, const QPointF& c) {
  // A wider white stroke goes first as a halo, so the green cross stands out over whatever picture
  // lies beneath it.
  p.setPen(Line(Paper, 4));
  p.drawLine(c + QPointF(-2.5, 0), c + QPointF(2.5, 0));
  p.drawLine(c + QPointF(0, -2.5), c + QPointF(0, 2.5));
  p.setPen(Line(Green, 2));
  p.drawLine(c + QPointF(-2.5, 0), c + QPointF(2.5, 0));
  p.drawLine(c + QPointF(0, -2.5), c + QPointF(0, 2.5));
}

void Arrow(QPainter& p, bool up) {
  QPainterPath path;
  // s mirrors y about y = 8, so the down arrow reuses the up outline. With s = -1, at(8, 2)
  // becomes (8, 14), putting the tip at the bottom.
  const qreal s = up ? 1 : -1;
  auto at = [s](qreal x, qreal y) { return QPointF(x, 8 + s * (y - 8)); };
  path.moveTo(at(8, 2));
  path.lineTo(at(14, 8.5));
  path.lineTo(at(10.5, 8.5));
  path.lineTo(at(10.5, 14));
  path.lineTo(at(5.5, 14));
  path.lineTo(at(5.5, 8.5));
  path.lineTo(at(2, 8.5));
  path.closeSubpath();
  p.setPen(Line(Green.darker(140)));
  p.setBrush(Green);
  p.drawPath(path);
}

void Turn(QPainter& p, bool back) {
  p.save();
  // Redo is Undo mirrored: translating by 16 and scaling x by -1 maps x to 16 - x. save and
  // restore keep that transform from reaching any later drawing.
  if (!back) {
    p.translate(16, 0);
    p.scale(-1, 1);
  }
  QPainterPath curve;
  curve.moveTo(4, 7);
  curve.cubicTo(7, 3, 14, 4, 13.5, 9.5);
  curve.cubicTo(13, 12.5, 10, 13.5, 8, 13.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(Line(Blue, 2));
  p.drawPath(curve);
  QPainterPath head;
  head.moveTo(1.5, 4);
  head.lineTo(7, 9.5);
  head.lineTo(1.5, 10);
  head.closeSubpath();
  p.setPen(Line(Blue));
  p.setBrush(Blue);
  p.drawPath(head);
  p.restore();
}

void Magnifier(QPainter& p, const QPointF& c, qreal r) {
  p.setPen(Line(Outline, 2.2));
  // The handle is drawn before the lens so the ellipse covers its inner end. The 0.7 r offset on
  // both axes starts it near the rim at 45 degrees; for Search (c 6.5, r 4.5) it runs from (9.65,
  // 9.65) to (13.65, 13.65).
  p.drawLine(c + QPointF(r * 0.7, r * 0.7), c + QPointF(r * 0.7 + 4, r * 0.7 + 4));
  p.setPen(Line(Outline, 1.4));
  p.setBrush(QColor(200, 225, 250));
  p.drawEllipse(c, r, r);
}

void Draw(QPainter& p, TToolIcon which) {
  switch (which) {
    case TToolIcon::New:
      Page(p, QRectF(3.5, 1.5, 9, 13));
      break;
    case TToolIcon::Open:
      Folder(p, FolderFace, FolderDark);
      p.setPen(Line(FolderDark.darker(130)));
      p.setBrush(FolderFace.lighter(115));
      // A lighter front flap, slanted as a parallelogram, is laid over the folder's face to show
      // it open.
      p.drawPolygon(QPolygonF({{3.5, 8}, {15.5, 8}, {13.5, 13.5}, {1.5, 13.5}}));
      break;
    case TToolIcon::Save:
      p.setPen(Line(Blue.darker(150)));
      p.setBrush(Blue);
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
      p.setBrush(Paper);
      p.drawRect(QRectF(4, 1.5, 8, 5.5));
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(QRectF(4.5, 9.5, 7, 5));
      p.setBrush(Blue.darker(150));
      p.drawRect(QRectF(9, 2.5, 1.5, 3));
      break;
    case TToolIcon::Print:
      Page(p, QRectF(4.5, 1.5, 7, 6));
      p.setPen(Line(Outline));
      p.setBrush(QColor(170, 170, 170));
      p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
      p.setBrush(Paper);
      p.drawRect(QRectF(4.5, 10.5, 7, 4));
      p.setPen(Line(Green));
      p.drawPoint(QPointF(12.5, 8.5));
      break;
    case TToolIcon::Cut:
      p.setPen(Line(Outline, 1.3));
      p.drawLine(QPointF(4, 1.5), QPointF(10.5, 10.5));
      p.drawLine(QPointF(12, 1.5), QPointF(5.5, 10.5));
      p.setPen(Line(Red, 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(4.5, 12.5), 2.3, 2.3);
      p.drawEllipse(QPointF(11.5, 12.5), 2.3, 2.3);
      break;
    case TToolIcon::Copy:
      Page(p, QRectF(1.5, 1.5, 8, 10));
      Page(p, QRectF(6.5, 4.5, 8, 10));
      TextLines(p, QRectF(6.5, 6.5, 8, 8), 3);
      break;
    case TToolIcon::Paste:
      p.setPen(Line(QColor(110, 70, 30)));
      p.setBrush(QColor(170, 115, 60));
      p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(QRectF(4, 1, 5, 3));
      Page(p, QRectF(6.5, 6.5, 8, 8));
      TextLines(p, QRectF(6.5, 8, 8, 6), 2);
      break;
    case TToolIcon::Undo:
      Turn(p, true);
      break;
    case TToolIcon::Redo:
      Turn(p, false);
      break;
    case TToolIcon::Search:
      Magnifier(p, QPointF(6.5, 6.5), 4.5);
      break;
    case TToolIcon::Replace:
      Magnifier(p, QPointF(5.5, 5.5), 4);
      p.setPen(Line(Blue, 1.6));
      p.drawLine(QPointF(8.5, 13.5), QPointF(15, 13.5));
      // The two short strokes meet the shaft at (15, 13.5) to form the arrowhead; the lower one
      // reaches the picture's bottom edge at y 16.
      p.drawLine(QPointF(12.5, 11), QPointF(15, 13.5));
      p.drawLine(QPointF(12.5, 16), QPointF(15, 13.5));
      break;
    case TToolIcon::AddGroup:
      Folder(p, FolderFace, FolderDark);
      Plus(p, QPointF(11.5, 11.5));
      break;
    case TToolIcon::AddPage:
      Page(p, QRectF(2.5, 1.5, 9, 13));
      TextLines(p, QRectF(2.5, 4, 9, 6), 3);
      Plus(p, QPointF(11.5, 11.5));
      break;
    case TToolIcon::Rename:
      p.setPen(Line(Outline));
      p.setBrush(Paper);
      p.drawRect(QRectF(0.5, 4.5, 15, 7));
      p.setPen(Line(Outline, 1.2));
      p.drawLine(QPointF(2.5, 10), QPointF(4, 6));
      p.drawLine(QPointF(4, 6), QPointF(5.5, 10));
      p.drawLine(QPointF(3, 8.5), QPointF(5, 8.5));
      p.setPen(Line(Blue, 1.2));
      p.drawLine(QPointF(9.5, 2.5), QPointF(9.5, 13.5));
      p.drawLine(QPointF(8, 2.5), QPointF(11, 2.5));
      p.drawLine(QPointF(8, 13.5), QPointF(11, 13.5));
      break;
    case TToolIcon::ChangeTag: {
      Folder(p, FolderFace, FolderDark);
      const QColor stripes[] = {Red, QColor(240, 150, 30), Green, Blue};
      // Four colour stripes 2.5 units wide, side by side from x 3 to x 13 across the folder face.
      for (int i = 0; i < 4; ++i) p.fillRect(QRectF(3 + i * 2.5, 8.5, 2.5, 3.5), stripes[i]);
      break;
    }
    case TToolIcon::Delete:
      p.setPen(Line(Red, 2.6));
      p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
      p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
      break;
    case TToolIcon::MoveUp:
      Arrow(p, true);
      break;
    case TToolIcon::MoveDown:
      Arrow(p, false);
      break;
  }
}

QImage Render(TToolIcon which, int pixels) {
  QImage image = BlankIconImage(pixels);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // For a 24-pixel icon the scale is 1.5, so the 16-unit drawing fills the image; antialiasing
  // smooths the fractional edges that scaling produces.
  painter.scale(pixels / 16.0, pixels / 16.0);
  Draw(painter, which);
  return image;
}

}  // namespace

QIcon ToolbarIcon(TToolIcon which) {
  // which is captured by value, so the callback stays usable after this call returns.
  return DrawnIcon([which](int pixels) { return Render(which, pixels); });
}
