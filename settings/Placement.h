// Where a window goes when it is created again, from what its settings store kept.
#pragma once

#include <string>

struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TRect&) const = default;
};

enum class TWindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// The values as read from the registry; a bound that is not stored is -1.
struct TStoredPlacement {
  int Left = -1, Top = -1, Width = -1, Height = -1;
  std::string ScreenRes;
  int State = 0;
  bool MainForm = false;
};

struct TRestoredPlacement {
  TRect Bounds;
  TWindowState State = TWindowState::Normal;
  bool MinimizeApplication = false;  // minimize the whole application instead of the window
  bool operator==(const TRestoredPlacement&) const = default;
};

// What the window reports when it is saved: its normal (restored) bounds also while it is
// minimized or maximized.
struct TWindowPlacement {
  TRect NormalBounds;
  TWindowState State = TWindowState::Normal;
  int ScreenWidth = 0, ScreenHeight = 0;
};

std::string ScreenResText(int width, int height);  // "1024x768"

// A window that was never stored keeps its bounds, moved onto the screen, or is centred when it
// is designed to be; a stored one is pulled back onto the screen (fully when the resolution
// changed, to within 20 pixels of the right and bottom edges when it did not).
TRestoredPlacement RestorePlacement(const TStoredPlacement& stored, int screenWidth,
                                    int screenHeight, const TRect& current, bool centred);
