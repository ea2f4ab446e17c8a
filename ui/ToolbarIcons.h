// The toolbar buttons' pictures, drawn by the program at 16 x 16 and again at twice the size
// for high-density screens.
#pragma once

#include <QIcon>

enum class TToolIcon {
  New,
  Open,
  Save,
  Print,
  Cut,
  Copy,
  Paste,
  Undo,
  Redo,
  Search,
  Replace,
  AddGroup,
  AddPage,
  Rename,
  ChangeTag,
  Delete,
  MoveUp,
  MoveDown
};

QIcon ToolbarIcon(TToolIcon which);
