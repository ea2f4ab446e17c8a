#include "ZBPrintingForm.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "PrintLayout.h"
#include "ui/Tahoma.h"

namespace {

// A 16 x 16 printer: paper in the feed, the body, the printed sheet coming out.
QPixmap PrinterPicture() {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(4, 1, 7, 5);
  p.setBrush(QColor(192, 192, 192));
  p.drawRect(1, 6, 13, 6);
  p.setBrush(Qt::white);
  p.drawRect(4, 10, 7, 4);
  p.setPen(QColor(0, 128, 0));
  p.drawPoint(12, 8);
  return picture;
}

}  // namespace

TPrintingForm::TPrintingForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("PrintingForm");
  setWindowTitle(QString::fromUtf8("Průběh tisku"));
  setFixedSize(256, 72);
  auto* picture = new QLabel(this);
  picture->setObjectName("PrinterImage");
  picture->setPixmap(PrinterPicture());
  picture->setGeometry(16, 28, 16, 16);
  ProgressLabel = new QLabel(QString::fromUtf8("Tiskne se strana 0..."), this);
  ProgressLabel->setObjectName("ProgressLabel");
  ProgressLabel->setGeometry(44, 28, 200, 16);
  FixFormFont(this);
  const QWidget* anchor = parent ? parent->window() : nullptr;
  const QRect area = anchor ? anchor->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect(0, 0, 256, 72));
  move(area.center() - rect().center());
}

void TPrintingForm::ShowPrintProgress(int sheet) {
  ProgressLabel->setText(QString::fromUtf8(PrintProgressText(sheet)));
  QApplication::processEvents();
}
