#include "NumberRowKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

// The toolkit's own pass of a key over the shortcuts (the focus widget's ShortcutOverride, then
// the shortcuts of its window): exported by Qt GUI and declared so by its test library, which
// offers the keys it sends the same way. True when a shortcut took the key.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);
QT_END_NAMESPACE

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
  // Only what the desktop sent: the digit offered here comes back as a key press of our own.
  if (event->type() != QEvent::KeyPress || !event->spontaneous()) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Without Ctrl or Alt the key types its character, as the layout says.
  if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  const std::optional<int> digit = NumberRowDigit(*key);
  if (!digit) return false;
  const int digitKey = Qt::Key_0 + *digit;
  // The layout gives the digit itself: the shortcuts have had it already.
  if (key->key() == digitKey) return false;
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  return qt_sendShortcutOverrideEvent(watched, key->timestamp(), digitKey, modifiers,
                                      QString(QChar('0' + *digit)), key->isAutoRepeat(),
                                      static_cast<ushort>(key->count()));
}
