/*
 * Holds the shared look: a low-colour flag read once at start, the light panel tint built from the
 * palette's button colour, and the swap of a window's font family for the desktop's when Tahoma is
 * missing.
 */
#include "Tahoma.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QPalette>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

bool LowColorDisplay = false;

void InitLowColorDisplay() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // A depth of 0 (unknown) or no screen counts as full colour.
  LowColorDisplay = screen && screen->depth() > 0 && screen->depth() <= 8;
}

QColor LightenColor(const QColor& color) {
  // Examples: 0 becomes 0 + 127 + 1 = 128; 192 becomes 224; 255 would be 256 and is capped at 255.
  auto lighten = [](int c) { return std::min(255, c + (255 - c) / 2 + 1); };
  return QColor(lighten(color.red()), lighten(color.green()), lighten(color.blue()));
}

QColor LightButtonFace() {
  QColor face = QApplication::palette().color(QPalette::Button);
  return LowColorDisplay ? face : LightenColor(face);
}

void TintPanel(QWidget* control) {
  if (!control) return;
  // A plain frame is a panel; labels, editors, lists and splitters are frames too, but not panels.
  bool panel = control->metaObject() == &QFrame::staticMetaObject ||
               qobject_cast<QGroupBox*>(control) || qobject_cast<QTabWidget*>(control) ||
               qobject_cast<QStackedWidget*>(control);
  if (!panel) return;
  QPalette palette = control->palette();
  palette.setColor(QPalette::Window, LightButtonFace());
  control->setPalette(palette);
  // Without auto-fill a child widget does not paint its Window colour, so the tint would not show.
  control->setAutoFillBackground(true);
}

bool TahomaInstalled() {
  return QFontDatabase::families().contains("Tahoma", Qt::CaseInsensitive);
}

void FixFormFont(QWidget* window) {
  FixFormFont(window, TahomaInstalled());
}

void FixFormFont(QWidget* window, bool tahomaInstalled) {
  if (!window || tahomaInstalled) return;
  QFont font = window->font();
  QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Only the family is replaced; size, weight and slant set on the window stay.
  font.setFamily(system.family());
  window->setFont(font);
}

void FixAllFormFonts() {
  // The font list is checked once for all windows rather than once per window.
  bool tahoma = TahomaInstalled();
  for (QWidget* window : QApplication::topLevelWidgets()) FixFormFont(window, tahoma);
}
