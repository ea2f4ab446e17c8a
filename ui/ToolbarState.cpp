/*
 * Saves and restores where each toolbar of a main window sits and whether it is shown, each under
 * a registry key named after the bar's object name. CaptureToolbarState reads the state off the
 * live widgets, working out the dock row by counting the toolbar lines in front of the bar, and
 * caches row and position in dynamic properties for when the bar is hidden or floating.
 * LoadToolbars first notes the design's rows, then reads or captures each bar's state, sorts the
 * bars and re-adds them to their docks with breaks between rows. A floating place cannot be
 * applied until the window is laid out, so LoadToolbars leaves it in a property and
 * FloatLoadedToolbars later floats those bars by simulating a drag on the handle.
 */
#include "ToolbarState.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolBar>
#include <QVariant>
#include <algorithm>
#include <set>
#include <tuple>

#include "common/CommonConsts.h"
#include "platform/Registry.h"

namespace {

// Maps each dock area to the name stored for it, in both directions; the first entry is the
// fallback for DockName.
constexpr struct {
  Qt::ToolBarArea Area;
  const char* Name;
} Docks[] = {{Qt::TopToolBarArea, "TopDock"},
             {Qt::BottomToolBarArea, "BottomDock"},
             {Qt::LeftToolBarArea, "LeftDock"},
             {Qt::RightToolBarArea, "RightDock"}};

// Stored in DockedTo in place of a dock name while the bar floats.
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
  // A missing value, or one that is not a DWord, gives otherwise.
  auto number = value ? value->AsDWord() : std::nullopt;
  return number ? static_cast<std::int32_t>(*number) : otherwise;
}

std::string Str(const TRegistry& registry, const std::string& key, const char* name,
                const std::string& otherwise) {
  auto value = registry.ReadValue(key, name);
  // Only a string value counts; any other type gives otherwise.
  return value && value->Is(TRegType::Sz) ? value->Data : otherwise;
}

}  // namespace

std::string DockName(Qt::ToolBarArea area) {
  for (const auto& dock : Docks)
    if (dock.Area == area) return dock.Name;
  // Any area not in the table, such as NoToolBarArea, is named as the top dock.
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
  // Each value that is missing falls back on its own: shown, the TopDock defaults, or 0.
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
  // Negative numbers are stored as their 32-bit unsigned pattern and cast back by Int. For
  // example, FloatLeft -20 is written as 4294967276 and read back as -20.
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

// A hidden toolbar is not laid out, so its row and position are the ones it was last placed at.
constexpr const char* RowProperty = "zaboDockRow";
constexpr const char* FloatProperty = "zaboFloatAt";
constexpr const char* PosProperty = "zaboDockPos";

TToolbarState CaptureToolbarState(QMainWindow& window, QToolBar& bar) {
  TToolbarState s;
  const Qt::ToolBarArea area = window.toolBarArea(&bar);
  s.Visible = !bar.isHidden();
  s.LastDock = DockName(area);
  // While floating, DockedTo holds "+" and LastDock holds the name of whatever area the window
  // reports for the bar.
  s.DockedTo = bar.isFloating() ? Floating : s.LastDock;
  if (bar.isFloating()) {
    s.FloatLeft = bar.x();
    s.FloatTop = bar.y();
  }
  // Before the window is first laid out, no toolbar has been put anywhere yet.
  if (bar.isHidden() || bar.isFloating() || !bar.testAttribute(Qt::WA_Moved)) {
    s.DockRow = bar.property(RowProperty).toInt();
    s.DockPos = bar.property(PosProperty).toInt();
    return s;
  }
  // The row is the number of toolbar lines of the same dock in front of this one.
  const bool horizontal = Horizontal(area);
  // across is the bar's coordinate perpendicular to the dock's lines: y for top and bottom, x for
  // left and right.
  const int across = horizontal ? bar.y() : bar.x();
  std::set<int> lines;
  for (QToolBar* other : window.findChildren<QToolBar*>())
    if (other != &bar && !other->isFloating() && !other->isHidden() &&
        window.toolBarArea(other) == area) {
      const int line = horizontal ? other->y() : other->x();
      // The set counts distinct line coordinates, so bars side by side in one line count once. Top
      // bars at y 0, 0 and 26, with this bar at y 52, give {0, 26}, so the row is 2.
      if (line < across) lines.insert(line);
    }
  s.DockRow = static_cast<std::int32_t>(lines.size());
  s.DockPos = horizontal ? bar.x() : bar.y();
  // Cached so that a later capture while the bar is hidden or floating still knows its row and
  // position.
  bar.setProperty(RowProperty, s.DockRow);
  bar.setProperty(PosProperty, s.DockPos);
  return s;
}

// Where the window's design put the toolbars: rows counted by the breaks in front of them, in
// the order they were added.
static void NoteDesignRows(QMainWindow& window, const std::vector<QToolBar*>& bars) {
  // Holds (area, row) for each bar in the order added; the last entry for an area gives that
  // area's current row.
  std::vector<std::pair<Qt::ToolBarArea, int>> rows;
  for (QToolBar* bar : bars) {
    const Qt::ToolBarArea area = window.toolBarArea(bar);
    int row = 0;
    for (auto& [a, r] : rows)
      if (a == area) row = r;
    // A break starts a new row only if the area already holds a bar. Top bars A, B (with a break)
    // and C get rows 0, 1 and 1.
    if (window.toolBarBreak(bar)) {
      bool before = false;
      for (auto& entry : rows) before = before || entry.first == area;
      if (before) ++row;
    }
    rows.emplace_back(area, row);
    bar->setProperty(RowProperty, row);
    // Every position is 0, so the stable sort below keeps the added order within a row.
    bar->setProperty(PosProperty, 0);
  }
}

void LoadToolbars(const TRegistry& registry, QMainWindow& window,
                  const std::vector<QToolBar*>& bars) {
  struct TPlaced {
    QToolBar* Bar;
    TToolbarState State;
    Qt::ToolBarArea Area;
  };
  // Must run first: before the first layout, CaptureToolbarState falls back on these properties,
  // so a bar without stored state gets its design row.
  NoteDesignRows(window, bars);
  std::vector<TPlaced> placed;
  for (QToolBar* bar : bars) {
    TToolbarState state =
        ReadToolbarState(registry, KeyOf(*bar)).value_or(CaptureToolbarState(window, *bar));
    // A floating toolbar comes back to the dock it last sat in; a dock it may not use keeps it
    // where the design put it.
    Qt::ToolBarArea area = DockArea(state.DockedTo == Floating ? state.LastDock : state.DockedTo);
    // An unknown dock name, or an area the bar does not allow, puts the bar back in the state and
    // area the window currently gives it.
    if (area == Qt::NoToolBarArea || !bar->isAreaAllowed(area)) {
      state = CaptureToolbarState(window, *bar);
      area = window.toolBarArea(bar);
    }
    placed.push_back({bar, state, area});
  }
  // Sorts by area enum value, then row, then position; bars with equal keys keep their list order.
  std::stable_sort(placed.begin(), placed.end(), [](const TPlaced& a, const TPlaced& b) {
    return std::tuple(static_cast<int>(a.Area), a.State.DockRow, a.State.DockPos) <
           std::tuple(static_cast<int>(b.Area), b.State.DockRow, b.State.DockPos);
  });
  // All old breaks go first, so the only breaks left are the ones added below.
  for (const TPlaced& p : placed)
    if (window.toolBarBreak(p.Bar)) window.removeToolBarBreak(p.Bar);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const TPlaced& p = placed[i];
    const bool newRow =
        i > 0 && placed[i - 1].Area == p.Area && placed[i - 1].State.DockRow != p.State.DockRow;
    if (newRow) window.addToolBarBreak(p.Area);
    // Re-adding a bar the window already holds moves it to the end of that area, so adding the
    // bars in sorted order rebuilds each dock's order.
    window.addToolBar(p.Area, p.Bar);
    p.Bar->setVisible(p.State.Visible);
    p.Bar->setProperty(RowProperty, p.State.DockRow);
    p.Bar->setProperty(PosProperty, p.State.DockPos);
    // A floating place is kept only for a bar that is both floating and shown; every other bar has
    // the property cleared.
    p.Bar->setProperty(FloatProperty, p.State.DockedTo == Floating && p.State.Visible
                                          ? QVariant(QPoint(p.State.FloatLeft, p.State.FloatTop))
                                          : QVariant());
  }
}

void SaveToolbars(TRegistry& registry, QMainWindow& window, const std::vector<QToolBar*>& bars) {
  for (QToolBar* bar : bars)
    WriteToolbarState(registry, KeyOf(*bar), CaptureToolbarState(window, *bar));
}

namespace {

void SendMouse(QToolBar& bar, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons) {
  QMouseEvent event(type, local, bar.mapToGlobal(local),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(&bar, &event);
}

}  // namespace

bool FloatToolbar(QMainWindow& window, QToolBar& bar, const QPoint& topLeft) {
  // A bar that is already floating only needs moving.
  if (bar.isFloating()) {
    bar.move(topLeft);
    return true;
  }
  // A hidden, unmovable or non-floatable bar cannot be dragged off its dock.
  if (!bar.isFloatable() || !bar.isMovable() || bar.isHidden()) return false;
  QStyleOptionToolBar option;
  option.initFrom(&bar);
  option.features = QStyleOptionToolBar::Movable;
  option.toolBarArea = window.toolBarArea(&bar);
  if (bar.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  // The handle's rectangle comes from the style, given the options a movable bar is drawn with, so
  // the press lands on the handle. An invalid rectangle means the style draws no handle.
  const QRect handle = bar.style()->subElementRect(QStyle::SE_ToolBarHandle, &option, &bar);
  if (!handle.isValid()) return false;
  // Off the toolbar's own line first (a drag along it only moves it within the line), then over
  // the middle of the window, where no dock takes it.
  const QPoint press = handle.center();
  // 40 pixels past the bar's thickness takes the drag off the bar's own line.
  const QPoint away = press + (bar.orientation() == Qt::Horizontal ? QPoint(0, bar.height() + 40)
                                                                   : QPoint(bar.width() + 40, 0));
  // The window's centre, converted into the bar's coordinates.
  const QPoint middle = bar.mapFromGlobal(window.mapToGlobal(window.rect().center()));
  SendMouse(bar, QEvent::MouseButtonPress, press, Qt::LeftButton);
  SendMouse(bar, QEvent::MouseMove, away, Qt::LeftButton);
  SendMouse(bar, QEvent::MouseMove, middle, Qt::LeftButton);
  SendMouse(bar, QEvent::MouseButtonRelease,
            bar.mapFromGlobal(window.mapToGlobal(window.rect().center())), Qt::NoButton);
  // If the simulated drag did not leave the bar floating, it stays where it is and the caller gets
  // false.
  if (!bar.isFloating()) return false;
  bar.move(topLeft);
  return true;
}

void FloatLoadedToolbars(QMainWindow& window, const std::vector<QToolBar*>& bars) {
  for (QToolBar* bar : bars) {
    const QVariant at = bar->property(FloatProperty);
    // The property is cleared before floating, so each stored place is used at most once, even
    // when floating fails.
    bar->setProperty(FloatProperty, QVariant());
    if (at.isValid()) FloatToolbar(window, *bar, at.toPoint());
  }
}
