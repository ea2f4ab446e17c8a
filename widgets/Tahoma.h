// Look routines every window of the program uses: the font fallback and the light panel tint.
#pragma once

#include <QColor>

class QWidget;

// The display shows 256 colours or fewer; the tint then stays the plain button face.
extern bool LowColorDisplay;
// Reads the display's colour depth; called once when the program starts.
void InitLowColorDisplay();

// Each channel c becomes c + (255 - c) / 2 + 1, at most 255.
QColor LightenColor(const QColor& color);
// The button face lightened, or the button face itself on a low-colour display.
QColor LightButtonFace();
// Panels and page containers get the light button face as background; other controls stay.
void TintPanel(QWidget* control);

// Whether the screen fonts include Tahoma, the font the windows are designed for.
bool TahomaInstalled();
// Without Tahoma the window takes the desktop's default interface font, so every control that
// inherits its font follows.
void FixFormFont(QWidget* window);
void FixFormFont(QWidget* window, bool tahomaInstalled);
void FixAllFormFonts();
