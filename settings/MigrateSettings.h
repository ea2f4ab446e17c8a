// The first run of this version for a user: take over the settings of an earlier version,
// write the defaults the user does not have yet, and offer shortcuts to the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Services.h"
#include "platform/Registry.h"

struct TDefaultSetting {
  const char* Key;
  enum { Integer, String } Kind;  // Booleans go as integers 0 and 1
  std::int32_t Number;
  const char* Text;
};
// In order: an earlier version takes over only a tail of the table.
extern const std::array<TDefaultSetting, 21> DefaultSettings;

struct TEarlierVersion {
  const char* Version;
  const char* Key;      // below "Software\"
  int FirstDefaultRow;  // 1-based row of DefaultSettings written after the takeover
};
// Newest first, the order they are searched in.
extern const std::array<TEarlierVersion, 11> EarlierVersions;

// Writes rows firstRow..21 of DefaultSettings into MainForm as REG_DWORD / REG_SZ and flushes;
// throws ERegistryError when they cannot be written.
void WriteDefaults(TRegistry& registry, int firstRow);

// What a shortcut starts: the program by its full path, in its folder, with its icon.
struct TShortcutTarget {
  std::string ProgramPath;
  std::string Icon;  // an icon file or an icon theme name
};
// The icon is zabo.png beside the program, else the icon theme's "zabo".
TShortcutTarget ProgramTarget(const std::string& programPath);
TShortcutTarget ThisProgram();

// Runs once per version and user; does nothing when this version's settings exist. Never
// fails outwards: any failure ends the step quietly.
void MigrateSettings(TRegistry& registry, IPrompts& prompts, const TShortcutTarget& target);

// Asks about the applications-menu entry, then about the desktop one. Throws on the first failure
// (which also skips the second question).
void OfferShortcuts(IPrompts& prompts, const TShortcutTarget& target);

// "Programs" (the menu's applications folder) or "Desktop", from HOME and the XDG settings;
// throws Exception with the user's message when HOME is not known.
std::string ShellFolderPath(const std::string& folderName);

// Writes a desktop entry that starts the target; an existing file of that name is replaced.
// Throws EFCreateError when it cannot be written.
void CreateShellLink(const std::string& linkFile, const TShortcutTarget& target,
                     const std::string& description);
