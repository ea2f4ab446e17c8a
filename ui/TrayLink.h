// How the main window reaches ZaboTray: it looks for the tray program once, when the window is
// created, and hands it every new recent-files list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ITrayLink {
 public:
  virtual ~ITrayLink() = default;
  // Looks for the running tray program; true when it was found.
  virtual bool FindTray() = 0;
  // The list's non-empty entries, newest first; returns when the tray has taken them.
  virtual void SendRecentFiles(const std::vector<std::string>& files) = 0;
  // A new hot key code, for the tray to grab at once; a link without it leaves that to the
  // tray's next start.
  virtual void SendHotKey(std::int32_t code) {}
};
