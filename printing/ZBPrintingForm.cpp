#include "ZBPrintingForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "PrintLayout.h"
#include "widgets/DrawnIcon.h"
#include "widgets/Tahoma.h"

namespace {

// A 16 x 16 printer: paper in the feed, the body, the printed sheet coming out.
QImage PrinterPicture(int pixels) {
  return GridIconImage(pixels, true, [](QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(1, 6, 13, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 4);
    p.setPen(QColor(0, 128, 0));
    p.drawPoint(12, 8);
  });
}

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

// The event's receiver is part of `window`: its platform window, a widget in it, or an action or
// a shortcut whose nearest widget is in it.
bool IsPartOf(QObject* receiver, const QWidget* window) {
  if (auto* handle = qobject_cast<QWindow*>(receiver)) return handle == window->windowHandle();
  for (QObject* o = receiver; o; o = o->parent())
    if (o->isWidgetType()) return static_cast<QWidget*>(o)->window() == window;
  return false;
}

}  // namespace

TPrintingForm::TPrintingForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("PrintingForm");
  setWindowTitle(QString::fromUtf8("Průběh tisku"));
  setFixedSize(256, 72);
  auto* picture = new TIconLabel(DrawnIcon(PrinterPicture), 16, this);
  picture->setObjectName("PrinterImage");
  picture->move(16, 28);
  ProgressLabel = new QLabel(QString::fromUtf8("Tiskne se strana 0..."), this);
  ProgressLabel->setObjectName("ProgressLabel");
  ProgressLabel->setGeometry(44, 28, 200, 16);
  FixFormFont(this);
  const QWidget* anchor = parent ? parent->window() : nullptr;
  const QRect area = anchor ? anchor->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect(0, 0, 256, 72));
  move(area.center() - rect().center());
  // Modal for the window manager and for the window's own checks (the automatic save waits
  // while a modal window shows). The toolkit's modality alone is not enough: its shortcut map
  // runs before the modal check, and events sent straight to a widget pass it by, so every
  // input event of the job's time is looked at here.
  setWindowModality(Qt::ApplicationModal);
  qApp->installEventFilter(this);
}

TPrintingForm::~TPrintingForm() { qApp->removeEventFilter(this); }

bool TPrintingForm::eventFilter(QObject* receiver, QEvent* event) {
  if (!IsUserInput(event->type())) return false;
  // Input goes only to the modal window on top: this one, or a message box shown over it.
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal && IsPartOf(receiver, modal)) return false;
  // A refused close must say so, or the window would go all the same.
  event->ignore();
  return true;
}

void TPrintingForm::closeEvent(QCloseEvent* event) { event->ignore(); }

void TPrintingForm::ShowPrintProgress(int sheet) {
  ProgressLabel->setText(QString::fromUtf8(PrintProgressText(sheet)));
  QApplication::processEvents();
}
