// Where a toolbar was left and whether it was shown, kept between runs in a registry key of its
// own below the program's key ("...\1.90\SearchReplaceBar"): "Rev", "Visible", "DockedTo",
// "LastDock", "DockRow", "DockPos", "FloatLeft", "FloatTop".
#pragma once

#include <QPoint>
#include <Qt>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QMainWindow;
class QToolBar;
class TRegistry;

struct TToolbarState {
  static constexpr std::uint32_t Revision = 3;
  bool Visible = true;
  std::string DockedTo = "TopDock";  // "+" while floating
  std::string LastDock = "TopDock";
  std::int32_t DockRow = 0;
  std::int32_t DockPos = 0;
  std::int32_t FloatLeft = 0;
  std::int32_t FloatTop = 0;
};

// The dock names and the toolbar areas of the window.
std::string DockName(Qt::ToolBarArea area);
Qt::ToolBarArea DockArea(const std::string& name);  // NoToolBarArea for an unknown name

// The stored state; nothing when the key is missing or its revision is not one we read (2 or 3),
// so the toolbar keeps its place from the window's design.
std::optional<TToolbarState> ReadToolbarState(const TRegistry& registry, const std::string& key);
void WriteToolbarState(TRegistry& registry, const std::string& key, const TToolbarState& state);

// The state of a toolbar of the window as it stands.
TToolbarState CaptureToolbarState(QMainWindow& window, QToolBar& bar);

// The window's toolbars, each under its object name below the program's settings key. Loading
// lays every dock out again, row by row and in order of position; a toolbar with no usable
// stored state keeps its place from the window's design.
void LoadToolbars(const TRegistry& registry, QMainWindow& window,
                  const std::vector<QToolBar*>& bars);
void SaveToolbars(TRegistry& registry, QMainWindow& window, const std::vector<QToolBar*>& bars);
// Toolbars that were left floating are docked at their last dock by LoadToolbars; once the window
// is shown and laid out, this floats them again at their stored places.
void FloatLoadedToolbars(QMainWindow& window, const std::vector<QToolBar*>& bars);
// Pulls a docked toolbar off its dock by its handle, as the user's drag does, and puts it at the
// point; false when it could not be floated.
bool FloatToolbar(QMainWindow& window, QToolBar& bar, const QPoint& topLeft);
