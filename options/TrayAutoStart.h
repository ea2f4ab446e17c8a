// ZaboTray's autostart entry: the desktop's autostart folder holds "zabotray.desktop" whose Exec
// names the tray program.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
std::string AutostartFolder();
std::string TrayAutostartEntryPath();
// True only when the entry exists and its Exec starts the program at exactly this path, letter
// case included.
bool IsTrayAutoStart(const std::string& trayProgramPath);
// On: writes the entry (replacing the file atomically), creating the autostart folder when it is
// missing; off: removes it. Returns false when the folder or the file could not be written or
// the file not removed; the entry is then left as it was.
bool SetTrayAutoStart(const std::string& trayProgramPath, bool on);
// What the window says when SetTrayAutoStart(on) failed.
std::string TrayAutoStartError(bool on);
