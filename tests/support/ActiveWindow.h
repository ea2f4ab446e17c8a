// Makes a window the application's active one at once. Offscreen no window manager activates
// windows, so the tests set it directly; Qt 6.8 deprecates that call (a warning only, and with
// warnings as errors a failed build) without a replacement that works without a window manager.
#pragma once

#include <QApplication>

inline void MakeActiveWindow(QWidget* window) {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  QApplication::setActiveWindow(window);
  QT_WARNING_POP
}
