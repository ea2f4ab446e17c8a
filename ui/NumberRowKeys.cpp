#include "NumberRowKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {
// X11 and Wayland key codes are the kernel's plus 8: the keys 1 … 9 and 0 are 10 … 19.
constexpr quint32 FirstXkbDigit = 10, LastXkbDigit = 19;
// Windows names them by the virtual keys '0' … '9'.
constexpr quint32 FirstWindowsDigit = 0x30, LastWindowsDigit = 0x39;
}  // namespace

std::optional<int> NumberRowDigit(const QKeyEvent& event) {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"))) {
    const quint32 code = event.nativeScanCode();
    if (code < FirstXkbDigit || code > LastXkbDigit) return std::nullopt;
    return static_cast<int>((code - FirstXkbDigit + 1) % 10);
  }
  if (platform == QLatin1String("windows")) {
    const quint32 key = event.nativeVirtualKey();
    if (key < FirstWindowsDigit || key > LastWindowsDigit) return std::nullopt;
    return static_cast<int>(key - FirstWindowsDigit);
  }
  return std::nullopt;
}

TNumberRowKeys::TNumberRowKeys(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool TNumberRowKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  if (event == FOffered) {
    FReturned = true;
    return true;
  }
  // Only what the desktop sent, once it has reached a widget: QApplication offers a key press
  // sent to a widget to the shortcuts, one sent to a platform window it does not.
  if (!event->spontaneous() || !watched->isWidgetType()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Without Ctrl or Alt the key types its character, as the layout says.
  if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  const std::optional<int> digit = NumberRowDigit(*key);
  if (!digit) return false;
  const int digitKey = Qt::Key_0 + *digit;
  // The layout gives the digit itself: the shortcuts have had it already.
  if (key->key() == digitKey) return false;
  // The digit is sent as a key press of its own, which QApplication offers to the shortcuts
  // before the widget (as it does for played-back input); when none takes it, it comes back
  // here and goes no further, and the key goes on as the layout's.
  QKeyEvent again(QEvent::KeyPress, digitKey, key->modifiers() & ~Qt::KeypadModifier,
                  QString(QChar('0' + *digit)), key->isAutoRepeat(),
                  static_cast<ushort>(key->count()));
  again.setTimestamp(key->timestamp());
  FOffered = &again;
  FReturned = false;
  QCoreApplication::sendEvent(watched, &again);
  FOffered = nullptr;
  return !FReturned;
}
