// A one-line label whose text never widens the window: a text longer than the label is shown
// cut short with "…"; text() keeps it whole.
#pragma once

#include <QLabel>

class TElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TElidedLabel(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;
  // The text as painted: the whole text when it fits.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
