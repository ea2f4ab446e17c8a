// What ZaboTray knows and decides without a window: where Zabo is, the recent files and hot key
// Zabo left in the registry, the items of the menu and what each starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TRegistry;

namespace Tray {

// Menu command identifiers; a recent file's item has its index as identifier.
enum TCommand : int {
  CmdStartZabo = 1000,
  CmdSeparator1 = 1001,
  CmdSeparator2 = 1002,
  CmdOptions = 1003,
  CmdExit = 1004,
};

// The folder a program file lies in, without a trailing "/".
std::string ProgramFolderOf(std::string_view programFile);
std::string MainProgramPathOf(std::string_view programFolder);  // "zabo" beside ZaboTray

// "MRUList" of Zabo's main-window key, read without creating anything; empty when the key or
// value is missing or shorter than its 8-byte head. Paths come back in UTF-8.
std::vector<std::string> LoadRecentFiles(const TRegistry& registry);
// "ZaboTrayHotKey", or Ctrl+Shift+X when it is missing or not a number.
std::int32_t LoadHotKey(const TRegistry& registry);
// The recent-files block Zabo sends: CommaText in code page 1250, ending at its zero byte.
std::vector<std::string> RecentFilesFromBlock(std::string_view block);

// Modifier bits of a hot key code: 4 Shift, 2 Ctrl, 1 Alt.
inline constexpr int ModShift = 4, ModControl = 2, ModAlt = 1;
int HotKeyModifiers(std::int32_t code);
int HotKeyVirtualKey(std::int32_t code);

struct TMenuItem {
  int Id;
  std::string Caption;  // UTF-8; empty for a separator
  bool Separator = false;
  bool Default = false;
};
std::vector<TMenuItem> TrayMenuItems(const std::vector<std::string>& recentFiles);

// Zabo's arguments for a chosen command; nothing for a command that starts no Zabo on its own.
std::optional<std::vector<std::string>> ZaboArguments(int command,
                                                      const std::vector<std::string>& recentFiles);

}  // namespace Tray
