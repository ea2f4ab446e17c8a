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
  // False where the platform does not tell a window where it is (Wayland): the stored position
  // and the screen it was taken on stay as they were.
  bool PositionKnown = true;
  // False when the window has no size of the user's to store (it was only ever tiled): the
  // stored size stays.
  bool SizeKnown = true;
};

std::string ScreenResText(int width, int height);  // "1024x768"

// Whether a normal window of this size most likely has it from a tiling window manager: it
// fills its screen's free area across or down, within a margin for bars and frames the program
// cannot see (a lone tile, a half of the screen). A window the user sized that large counts too;
// its size is then not taken, which keeps the last one instead.
bool LooksTiled(int width, int height, int freeWidth, int freeHeight);

// The last size a window had while it was normal (not maximized, minimized or full screen) and
// not laid out as a tile: what its closing stores where the window manager may tile it.
struct TUserSize {
  int Width = 0, Height = 0;  // 0 until there is one
  void Resized(int width, int height, bool normal, int freeWidth, int freeHeight) {
    if (normal && width > 0 && height > 0 && !LooksTiled(width, height, freeWidth, freeHeight)) {
      Width = width;
      Height = height;
    }
  }
  bool Known() const { return Width > 0 && Height > 0; }
};

// A window that was never stored keeps its bounds, moved onto the screen, or is centred when it
// is designed to be; a stored one is pulled back onto the screen (fully when the resolution
// changed, to within 20 pixels of the right and bottom edges when it did not).
TRestoredPlacement RestorePlacement(const TStoredPlacement& stored, int screenWidth,
                                    int screenHeight, const TRect& current, bool centred);
