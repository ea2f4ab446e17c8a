#include "FontSettings.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>

#include "settings/SettingValue.h"
#include "settings/SettingsStore.h"

namespace {
bool Installed(const std::string& family) {
  return !family.empty() &&
         QFontDatabase::families().contains(QString::fromStdString(family), Qt::CaseInsensitive);
}

// Sets on the widget only what the settings change; everything else stays inherited from the
// window, which may still change it (its font fallback comes after the settings are loaded).
class TFontChanges {
 public:
  explicit TFontChanges(QWidget* widget) : FWidget(widget) {}
  void Apply(const std::function<void(QFont&)>& change) {
    QFont wanted = FWidget->font();
    change(wanted);
    if (wanted == FWidget->font()) return;
    change(FOwn);
    FWidget->setFont(FOwn);
  }

 private:
  QWidget* FWidget;
  QFont FOwn;  // carries only the attributes set here
};
}  // namespace

int FontPoints(const QWidget* widget) {
  int size = widget->font().pointSize();
  return size > 0 ? size : QFontInfo(widget->font()).pointSize();
}

std::int32_t FontHeightSetting(int points) {
  return -static_cast<std::int32_t>((points * 96 + 36) / 72);
}

std::string FontStyleNames(const QFont& font) {
  QStringList names;
  if (font.bold()) names << "fsBold";
  if (font.italic()) names << "fsItalic";
  if (font.underline()) names << "fsUnderline";
  if (font.strikeOut()) names << "fsStrikeOut";
  return names.join(',').toStdString();
}

void SetFontStyleNames(QFont& font, const std::string& names) {
  QStringList list = QString::fromStdString(names).split(',');
  font.setBold(list.contains("fsBold"));
  font.setItalic(list.contains("fsItalic"));
  font.setUnderline(list.contains("fsUnderline"));
  font.setStrikeOut(list.contains("fsStrikeOut"));
}

QColor ColorFromSetting(std::int32_t value) {
  auto bgr = static_cast<std::uint32_t>(value);
  if (bgr & 0xFF000000u) return {};
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

std::int32_t ColorToSetting(const QColor& color) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(color.red()) |
                                   static_cast<std::uint32_t>(color.green()) << 8 |
                                   static_cast<std::uint32_t>(color.blue()) << 16);
}

void BindFontSettings(SettingsStore& store, const std::string& control, QWidget* widget) {
  const std::string f = control + ".Font.";
  auto changes = std::make_shared<TFontChanges>(widget);
  const std::string namePath = f + "Name";
  store.BindString(
      namePath,
      [&store, namePath, widget] {
        // Showing the window's fallback for a family this system lacks: the stored name stays.
        std::string stored = SettingToString(store.PropertyValue(namePath));
        QString family = widget->font().family();
        bool inherited =
            widget->parentWidget() && family == widget->parentWidget()->font().family();
        return inherited && !Installed(stored) ? stored : family.toStdString();
      },
      [changes](const std::string& name) {
        if (!Installed(name)) return;
        changes->Apply([&](QFont& font) { font.setFamily(QString::fromStdString(name)); });
      });
  store.BindInt(
      f + "Size", [widget] { return FontPoints(widget); },
      [changes](std::int32_t size) {
        int points = std::clamp(static_cast<int>(size), MinFontPoints, MaxFontPoints);
        changes->Apply([&](QFont& font) { font.setPointSize(points); });
      });
  store.BindInt(
      f + "Height", [widget] { return FontHeightSetting(FontPoints(widget)); },
      [](std::int32_t) {});
  store.BindString(
      f + "Style", [widget] { return FontStyleNames(widget->font()); },
      [changes](const std::string& style) {
        changes->Apply([&](QFont& font) { SetFontStyleNames(font, style); });
      });
  const std::string colorPath = f + "Color";
  // A label paints its text in the window-text colour, an editor or a list in the text colour.
  const QPalette::ColorRole role =
      qobject_cast<QAbstractScrollArea*>(widget) ? QPalette::Text : QPalette::WindowText;
  // The colour the widget has by its design (the title's white), kept for a system colour.
  const QColor designed = widget->palette().color(role);
  store.BindInt(
      colorPath,
      [&store, colorPath, widget, role, designed] {
        // Showing the design's or the window's colour for a system colour: the stored value stays.
        std::int32_t stored = SettingToInt(store.PropertyValue(colorPath));
        QColor color = widget->palette().color(role);
        bool unchanged =
            color == designed ||
            (widget->parentWidget() && color == widget->parentWidget()->palette().color(role));
        return unchanged && !ColorFromSetting(stored).isValid() ? stored : ColorToSetting(color);
      },
      [widget, role](std::int32_t value) {
        QColor color = ColorFromSetting(value);
        if (!color.isValid() || color == widget->palette().color(role)) return;
        // Only the text colour is the widget's own; the rest follows the window.
        QPalette palette;
        palette.setColor(role, color);
        widget->setPalette(palette);
      });
}
