// The "<control>.Font.*" property settings of a window's store, bound to a widget's font and
// text colour.
#pragma once

#include <cstdint>
#include <string>

class QColor;
class QFont;
class QWidget;
class SettingsStore;

// The sizes a font setting may take.
inline constexpr int MinFontPoints = 4;
inline constexpr int MaxFontPoints = 86;

// Name, size, style and colour reach the widget when the store loads them and are read back from
// it when the store saves; the height follows the size (at 96 pixels per inch). What matches
// the widget already, a family this system lacks and a system colour leave the widget with what
// it inherits from its window, so the window's own font fallback still reaches it. Charset and
// pitch have no counterpart here and keep the values they were loaded with.
void BindFontSettings(SettingsStore& store, const std::string& control, QWidget* widget);

// The widget's font size in points, for a font sized in pixels too.
int FontPoints(const QWidget* widget);
// The stored height of a size: negative pixels at 96 pixels per inch.
std::int32_t FontHeightSetting(int points);
// A font style as the settings write it ("fsBold,fsItalic,fsUnderline,fsStrikeOut", any of
// them), and the style such a list sets.
std::string FontStyleNames(const QFont& font);
void SetFontStyleNames(QFont& font, const std::string& names);

// A colour setting: 0x00BBGGRR is a colour of its own; values with the high byte set name a
// system colour, and for those the result is invalid.
QColor ColorFromSetting(std::int32_t value);
std::int32_t ColorToSetting(const QColor& color);
