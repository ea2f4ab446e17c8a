#include "ToolbarState.h"

#include <QMainWindow>
#include <QToolBar>
#include <set>

#include "common/CommonConsts.h"
#include "platform/Registry.h"

namespace {

constexpr struct {
  Qt::ToolBarArea Area;
  const char* Name;
} Docks[] = {{Qt::TopToolBarArea, "TopDock"},
             {Qt::BottomToolBarArea, "BottomDock"},
             {Qt::LeftToolBarArea, "LeftDock"},
             {Qt::RightToolBarArea, "RightDock"}};

constexpr const char* Floating = "+";

std::string KeyOf(const QToolBar& bar) {
  return std::string(CommonConsts::SettingsKey) + "\\" + bar.objectName().toStdString();
}

bool Horizontal(Qt::ToolBarArea area) {
  return area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
}

std::int32_t Int(const TRegistry& registry, const std::string& key, const char* name,
                 std::int32_t otherwise) {
  auto value = registry.ReadValue(key, name);
  auto number = value ? value->AsDWord() : std::nullopt;
  return number ? static_cast<std::int32_t>(*number) : otherwise;
}

std::string Str(const TRegistry& registry, const std::string& key, const char* name,
                const std::string& otherwise) {
  auto value = registry.ReadValue(key, name);
  return value && value->Is(TRegType::Sz) ? value->Data : otherwise;
}

}  // namespace

std::string DockName(Qt::ToolBarArea area) {
  for (const auto& dock : Docks)
    if (dock.Area == area) return dock.Name;
  return Docks[0].Name;
}

Qt::ToolBarArea DockArea(const std::string& name) {
  for (const auto& dock : Docks)
    if (name == dock.Name) return dock.Area;
  return Qt::NoToolBarArea;
}

std::optional<TToolbarState> ReadToolbarState(const TRegistry& registry, const std::string& key) {
  const std::int32_t revision = Int(registry, key, "Rev", -1);
  if (revision != 2 && revision != 3) return std::nullopt;
  TToolbarState s;
  s.Visible = Int(registry, key, "Visible", 1) != 0;
  s.DockedTo = Str(registry, key, "DockedTo", s.DockedTo);
  s.LastDock = Str(registry, key, "LastDock", s.LastDock);
  s.DockRow = Int(registry, key, "DockRow", 0);
  s.DockPos = Int(registry, key, "DockPos", 0);
  s.FloatLeft = Int(registry, key, "FloatLeft", 0);
  s.FloatTop = Int(registry, key, "FloatTop", 0);
  return s;
}

void WriteToolbarState(TRegistry& registry, const std::string& key, const TToolbarState& s) {
  auto dword = [](std::int32_t v) { return TRegValue::DWord(static_cast<std::uint32_t>(v)); };
  registry.WriteValue(key, "Rev", TRegValue::DWord(TToolbarState::Revision));
  registry.WriteValue(key, "Visible", dword(s.Visible ? 1 : 0));
  registry.WriteValue(key, "DockedTo", TRegValue::String(s.DockedTo));
  registry.WriteValue(key, "LastDock", TRegValue::String(s.LastDock));
  registry.WriteValue(key, "DockRow", dword(s.DockRow));
  registry.WriteValue(key, "DockPos", dword(s.DockPos));
  registry.WriteValue(key, "FloatLeft", dword(s.FloatLeft));
  registry.WriteValue(key, "FloatTop", dword(s.FloatTop));
}

TToolbarState CaptureToolbarState(QMainWindow& window, QToolBar& bar) {
  TToolbarState s;
  const Qt::ToolBarArea area = window.toolBarArea(&bar);
  s.Visible = !bar.isHidden();
  s.LastDock = DockName(area);
  s.DockedTo = bar.isFloating() ? Floating : s.LastDock;
  if (bar.isFloating()) {
    s.FloatLeft = bar.x();
    s.FloatTop = bar.y();
    return s;
  }
  // The row is the number of toolbar lines of the same dock in front of this one.
  const bool horizontal = Horizontal(area);
  const int across = horizontal ? bar.y() : bar.x();
  std::set<int> lines;
  for (QToolBar* other : window.findChildren<QToolBar*>())
    if (other != &bar && !other->isFloating() && !other->isHidden() &&
        window.toolBarArea(other) == area) {
      const int line = horizontal ? other->y() : other->x();
      if (line < across) lines.insert(line);
    }
  s.DockRow = static_cast<std::int32_t>(lines.size());
  s.DockPos = horizontal ? bar.x() : bar.y();
  return s;
}

void ApplyToolbarState(QMainWindow& window, QToolBar& bar, const TToolbarState& s) {
  // A floating toolbar comes back to the dock it last sat in.
  Qt::ToolBarArea area = DockArea(s.DockedTo == Floating ? s.LastDock : s.DockedTo);
  if (area != Qt::NoToolBarArea && bar.isAreaAllowed(area)) {
    bool othersThere = false;
    for (QToolBar* other : window.findChildren<QToolBar*>())
      othersThere = othersThere || (other != &bar && window.toolBarArea(other) == area);
    window.addToolBar(area, &bar);
    if (s.DockRow > 0 && othersThere) window.insertToolBarBreak(&bar);
  }
  bar.setVisible(s.Visible);
}

void LoadToolbar(const TRegistry& registry, QMainWindow& window, QToolBar& bar) {
  if (auto state = ReadToolbarState(registry, KeyOf(bar))) ApplyToolbarState(window, bar, *state);
}

void SaveToolbar(TRegistry& registry, QMainWindow& window, QToolBar& bar) {
  WriteToolbarState(registry, KeyOf(bar), CaptureToolbarState(window, bar));
}
