#include "Placement.h"

#include <algorithm>

std::string ScreenResText(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

bool LooksTiled(int width, int height, int freeWidth, int freeHeight) {
  // A tenth of the screen: sway's bar, title and borders take about 50 of 800 pixels, a panel
  // the program is not told about (GNOME's top bar on Wayland) about as much.
  auto fills = [](int size, int free) { return free > 0 && size * 10 >= free * 9; };
  return fills(width, freeWidth) || fills(height, freeHeight);
}

TRestoredPlacement RestorePlacement(const TStoredPlacement& stored, int screenWidth,
                                    int screenHeight, const TRect& current, bool centred) {
  TRestoredPlacement r;
  r.Bounds = current;
  const int W = screenWidth, H = screenHeight;
  if (stored.Left == -1 && stored.Top == -1 && stored.Width == -1 && stored.Height == -1) {
    if (centred) {
      r.Bounds.Left = (W - current.Width) / 2;
      r.Bounds.Top = (H - current.Height) / 2;
    } else {
      r.Bounds.Left = std::max(0, std::min(current.Left, W - current.Width));
      r.Bounds.Top = std::max(0, std::min(current.Top, H - current.Height));
    }
  } else {
    int left, top;
    if (stored.ScreenRes != ScreenResText(W, H)) {
      // Widened: a hand-edited size near the integer limits must not wrap around.
      left = int(std::min<long long>(stored.Left, (long long)W - stored.Width));
      top = int(std::min<long long>(stored.Top, (long long)H - stored.Height));
    } else {
      left = std::min(stored.Left, W - 20);
      top = std::min(stored.Top, H - 20);
    }
    if (left < 0 && left != -1) left = 0;
    if (top < 0 && top != -1) top = 0;
    // A bound that was not stored keeps the window's own, whatever the formula gave.
    if (stored.Left != -1 && left != -1) r.Bounds.Left = left;
    if (stored.Top != -1 && top != -1) r.Bounds.Top = top;
    if (stored.Width != -1) r.Bounds.Width = stored.Width;
    if (stored.Height != -1) r.Bounds.Height = stored.Height;
  }
  if (stored.State == int(TWindowState::Maximized)) r.State = TWindowState::Maximized;
  if (stored.State == int(TWindowState::Minimized)) {
    r.State = TWindowState::Minimized;
    r.MinimizeApplication = stored.MainForm;
  }
  return r;
}
