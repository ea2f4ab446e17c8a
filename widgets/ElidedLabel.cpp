/*
 * Paints a label's text elided to its current width, while both size hints report zero width so a
 * long text never asks the layout for room; the ignored horizontal policy lets the layout hand it
 * whatever width is spare.
 */
#include "ElidedLabel.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Rich text markup would be cut as raw characters.
  setTextFormat(Qt::PlainText);
}

QSize TElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

QSize TElidedLabel::sizeHint() const {
  return {0, QLabel::sizeHint().height()};
}

QString TElidedLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void TElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, contentsRect(),
                        QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), ShownText(), foregroundRole());
}
