// Names both programs must agree on: the tray program's hidden window, the shared block and
// messages between them, and where Zabo keeps the values the tray program reads.
#pragma once

#include <cstdint>

namespace CommonConsts {

inline constexpr const char* TrayWindowClass = "ZaboTrayWindowClass";
inline constexpr const char* TrayWindowName = "ZaboTrayWindowName";
inline constexpr const char* TrayFileMapping = "ZaboTrayFileMapping";

inline constexpr std::uint32_t MsgUser = 0x400;
inline constexpr std::uint32_t MsgTrayIcon = MsgUser;
inline constexpr std::uint32_t MsgRecentFilesChanged = MsgUser + 1;
inline constexpr std::uint32_t MsgHotKeyChanged = MsgUser + 2;
// `zabotray --menu` asks the running tray to open its menu, as the hot key does.
inline constexpr std::uint32_t MsgShowMenu = MsgUser + 3;

// Registry, below HKEY_CURRENT_USER; key and value names compare ignoring letter case.
inline constexpr const char* SettingsKey = "Software\\Vantorel\\Zabo\\1.90";
inline constexpr const char* MainFormKey = "Software\\Vantorel\\Zabo\\1.90\\MainForm";
inline constexpr const char* RecentFilesValue = "MRUList";
inline constexpr const char* HotKeyValue = "ZaboTrayHotKey";

// Hot key code: virtual-key code plus these modifier bits.
inline constexpr std::int32_t HotKeyShift = 0x2000;
inline constexpr std::int32_t HotKeyCtrl = 0x4000;
inline constexpr std::int32_t HotKeyAlt = 0x8000;
inline constexpr std::int32_t DefaultHotKey = 24664;  // Ctrl+Shift+X

// Type tags that lead the store's binary values.
inline constexpr std::uint32_t BinaryTagBoolean = 4;
inline constexpr std::uint32_t BinaryTagStringList = 7;

}  // namespace CommonConsts
