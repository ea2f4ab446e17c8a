// The "<control>.Font.*" property settings of a window's store, bound to a widget's font and
// text colour.
#pragma once

#include <cstdint>
#include <string>

class QColor;
class QWidget;
class SettingsStore;

// Name, size, style and colour reach the widget when the store loads them and are read back from
// it when the store saves; the height follows the size (at 96 pixels per inch). What matches
// the widget already, a family this system lacks and a system colour leave the widget with what
// it inherits from its window, so the window's own font fallback still reaches it. Charset and
// pitch have no counterpart here and keep the values they were loaded with.
void BindFontSettings(SettingsStore& store, const std::string& control, QWidget* widget);

// A colour setting: 0x00BBGGRR is a colour of its own; values with the high byte set name a
// system colour, and for those the result is invalid.
QColor ColorFromSetting(std::int32_t value);
std::int32_t ColorToSetting(const QColor& color);
