// The tray program's hot key: a key of the keyboard as the toolkit names it (Qt's key code, a plain
// int here so the tray program needs no widgets) and as the stored hot key code names it (the
// Windows virtual-key code plus modifier bits, the form the settings have always kept).
#pragma once

#include <cstdint>
#include <optional>
#include <array>

#include "common/CommonConsts.h"

namespace HotKeys {

struct TKeyEntry {
  int QtKey;
  bool Keypad;  // the key arrives with the keypad modifier
  int VirtualKey;
};

// Qt's key codes: letters and digits are their ASCII codes, the function and editing keys count
// from 0x01000000.
inline constexpr int QtSpecial = 0x01000000;
inline constexpr int QtF1 = QtSpecial + 0x30;

namespace detail {
inline constexpr int EntryCount = 26 + 10 + 24 + 20 + 15 + 11;

constexpr std::array<TKeyEntry, EntryCount> MakeTable() {
  std::array<TKeyEntry, EntryCount> t{};
  int n = 0;
  for (int c = 'A'; c <= 'Z'; ++c) t[n++] = {c, false, c};
  for (int c = '0'; c <= '9'; ++c) t[n++] = {c, false, c};
  for (int f = 0; f < 24; ++f) t[n++] = {QtF1 + f, false, 0x70 + f};
  const TKeyEntry editing[] = {
      {QtSpecial + 0x00, false, 0x1B},  // Escape
      {QtSpecial + 0x01, false, 0x09},  // Tab
      {QtSpecial + 0x03, false, 0x08},  // Backspace
      {QtSpecial + 0x04, false, 0x0D},  // Return
      {QtSpecial + 0x06, false, 0x2D},  // Insert
      {QtSpecial + 0x07, false, 0x2E},  // Delete
      {QtSpecial + 0x08, false, 0x13},  // Pause
      {QtSpecial + 0x09, false, 0x2C},  // Print (screen)
      {QtSpecial + 0x10, false, 0x24},  // Home
      {QtSpecial + 0x11, false, 0x23},  // End
      {QtSpecial + 0x12, false, 0x25},  // Left
      {QtSpecial + 0x13, false, 0x26},  // Up
      {QtSpecial + 0x14, false, 0x27},  // Right
      {QtSpecial + 0x15, false, 0x28},  // Down
      {QtSpecial + 0x16, false, 0x21},  // Page Up
      {QtSpecial + 0x17, false, 0x22},  // Page Down
      {QtSpecial + 0x25, false, 0x90},  // Num Lock
      {QtSpecial + 0x26, false, 0x91},  // Scroll Lock
      {QtSpecial + 0x55, false, 0x5D},  // Menu
      {' ', false, 0x20},
  };
  for (const TKeyEntry& e : editing) t[n++] = e;
  for (int c = '0'; c <= '9'; ++c) t[n++] = {c, true, 0x60 + (c - '0')};
  const TKeyEntry keypad[] = {
      {'*', true, 0x6A}, {'+', true, 0x6B}, {'-', true, 0x6D}, {'.', true, 0x6E}, {'/', true, 0x6F},
  };
  for (const TKeyEntry& e : keypad) t[n++] = e;
  // Punctuation of a US layout, unshifted.
  const TKeyEntry punctuation[] = {
      {';', false, 0xBA}, {'=', false, 0xBB},  {',', false, 0xBC}, {'-', false, 0xBD},
      {'.', false, 0xBE}, {'/', false, 0xBF},  {'`', false, 0xC0}, {'[', false, 0xDB},
      {'\\', false, 0xDC}, {']', false, 0xDD}, {'\'', false, 0xDE},
  };
  for (const TKeyEntry& e : punctuation) t[n++] = e;
  return t;
}
}  // namespace detail

// Every key the hot key may use, one entry per virtual-key code.
inline constexpr std::array<TKeyEntry, detail::EntryCount> KeyTable = detail::MakeTable();

// With Shift held the toolkit reports the character a US layout types instead of the key: these
// name the same keys as the table (Shift+1 arrives as "!", Shift+Tab as Backtab).
inline constexpr TKeyEntry ShiftedKeys[] = {
    {'!', false, '1'},  {'@', false, '2'},  {'#', false, '3'},  {'$', false, '4'},
    {'%', false, '5'},  {'^', false, '6'},  {'&', false, '7'},  {'*', false, '8'},
    {'(', false, '9'},  {')', false, '0'},  {':', false, 0xBA}, {'+', false, 0xBB},
    {'<', false, 0xBC}, {'_', false, 0xBD}, {'>', false, 0xBE}, {'?', false, 0xBF},
    {'~', false, 0xC0}, {'{', false, 0xDB}, {'|', false, 0xDC}, {'}', false, 0xDD},
    {'"', false, 0xDE}, {QtSpecial + 0x02, false, 0x09},
};

// The virtual-key code of a key; nothing for a key the table cannot express. A keypad key that
// has no keypad entry (Home with Num Lock off) is the key of the same name.
inline std::optional<int> VirtualKeyOf(int qtKey, bool keypad) {
  if (qtKey >= 'a' && qtKey <= 'z') qtKey -= 'a' - 'A';
  for (bool pass : {keypad, false}) {
    for (const TKeyEntry& e : KeyTable)
      if (e.QtKey == qtKey && e.Keypad == pass) return e.VirtualKey;
    if (!keypad) break;
  }
  for (const TKeyEntry& e : ShiftedKeys)
    if (e.QtKey == qtKey) return e.VirtualKey;
  return std::nullopt;
}

// The key of a virtual-key code; nothing for a code the table does not hold.
inline std::optional<TKeyEntry> KeyOf(int virtualKey) {
  for (const TKeyEntry& e : KeyTable)
    if (e.VirtualKey == virtualKey) return e;
  return std::nullopt;
}

struct THotKey {
  int VirtualKey = 0;
  bool Shift = false, Ctrl = false, Alt = false;
  bool operator==(const THotKey&) const = default;
};

inline std::int32_t HotKeyCode(const THotKey& key) {
  return key.VirtualKey | (key.Shift ? CommonConsts::HotKeyShift : 0) |
         (key.Ctrl ? CommonConsts::HotKeyCtrl : 0) | (key.Alt ? CommonConsts::HotKeyAlt : 0);
}

// The code's key and modifiers; nothing for 0, other bits set, or a key the table lacks.
inline std::optional<THotKey> HotKeyFromCode(std::int32_t code) {
  constexpr std::int32_t modifiers =
      CommonConsts::HotKeyShift | CommonConsts::HotKeyCtrl | CommonConsts::HotKeyAlt;
  if (code & ~(modifiers | 0xFF)) return std::nullopt;
  THotKey key{code & 0xFF, (code & CommonConsts::HotKeyShift) != 0,
              (code & CommonConsts::HotKeyCtrl) != 0, (code & CommonConsts::HotKeyAlt) != 0};
  if (!KeyOf(key.VirtualKey)) return std::nullopt;
  return key;
}

}  // namespace HotKeys
