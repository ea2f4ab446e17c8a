// The toolbar buttons' pictures, drawn by the program at the size the screen shows them at.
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
