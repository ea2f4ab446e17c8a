// The X keysym of each key of the hot-key table: its number, which an X11 key grab asks for, and
// its name in the keysym table, which the desktop portal's shortcut triggers spell.
#pragma once

#include <cstdint>
#include <string>

struct TKeySym {
  std::uint32_t Code = 0;  // 0: the table's key has no keysym
  std::string Name;        // empty: none that a trigger could name
};

TKeySym KeySymOf(int virtualKey);

inline std::uint32_t KeySymOfVirtualKey(int virtualKey) {
  return KeySymOf(virtualKey).Code;
}
