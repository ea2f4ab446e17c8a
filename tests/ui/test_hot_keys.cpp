// The hot key table against Qt's own key names and the Windows virtual-key codes, both ways.
#include <gtest/gtest.h>

#include <Qt>
#include <set>
#include <vector>

#include "common/HotKeys.h"

namespace {

struct TExpected {
  Qt::Key Key;
  bool Keypad;
  int VirtualKey;
};

// Written out by name, independently of how the table builds itself.
std::vector<TExpected> ExpectedKeys() {
  std::vector<TExpected> e;
  for (int i = 0; i < 26; ++i) e.push_back({Qt::Key(Qt::Key_A + i), false, 0x41 + i});
  for (int i = 0; i < 10; ++i) e.push_back({Qt::Key(Qt::Key_0 + i), false, 0x30 + i});
  for (int i = 0; i < 24; ++i) e.push_back({Qt::Key(Qt::Key_F1 + i), false, 0x70 + i});
  for (int i = 0; i < 10; ++i) e.push_back({Qt::Key(Qt::Key_0 + i), true, 0x60 + i});
  const TExpected named[] = {
      {Qt::Key_Escape, false, 0x1B},     {Qt::Key_Tab, false, 0x09},
      {Qt::Key_Backspace, false, 0x08},  {Qt::Key_Return, false, 0x0D},
      {Qt::Key_Insert, false, 0x2D},     {Qt::Key_Delete, false, 0x2E},
      {Qt::Key_Pause, false, 0x13},      {Qt::Key_Print, false, 0x2C},
      {Qt::Key_Home, false, 0x24},       {Qt::Key_End, false, 0x23},
      {Qt::Key_Left, false, 0x25},       {Qt::Key_Up, false, 0x26},
      {Qt::Key_Right, false, 0x27},      {Qt::Key_Down, false, 0x28},
      {Qt::Key_PageUp, false, 0x21},     {Qt::Key_PageDown, false, 0x22},
      {Qt::Key_NumLock, false, 0x90},    {Qt::Key_ScrollLock, false, 0x91},
      {Qt::Key_Menu, false, 0x5D},       {Qt::Key_Space, false, 0x20},
      {Qt::Key_Asterisk, true, 0x6A},    {Qt::Key_Plus, true, 0x6B},
      {Qt::Key_Minus, true, 0x6D},       {Qt::Key_Period, true, 0x6E},
      {Qt::Key_Slash, true, 0x6F},       {Qt::Key_Semicolon, false, 0xBA},
      {Qt::Key_Equal, false, 0xBB},      {Qt::Key_Comma, false, 0xBC},
      {Qt::Key_Minus, false, 0xBD},      {Qt::Key_Period, false, 0xBE},
      {Qt::Key_Slash, false, 0xBF},      {Qt::Key_QuoteLeft, false, 0xC0},
      {Qt::Key_BracketLeft, false, 0xDB}, {Qt::Key_Backslash, false, 0xDC},
      {Qt::Key_BracketRight, false, 0xDD}, {Qt::Key_Apostrophe, false, 0xDE},
  };
  e.insert(e.end(), std::begin(named), std::end(named));
  return e;
}

TEST(HotKeyTable, EveryKeyMapsToItsVirtualKeyAndBack) {
  std::vector<TExpected> expected = ExpectedKeys();
  ASSERT_EQ(expected.size(), HotKeys::KeyTable.size());
  std::set<int> codes;
  for (const TExpected& e : expected) {
    SCOPED_TRACE(testing::Message() << "Qt key 0x" << std::hex << int(e.Key) << " keypad "
                                    << e.Keypad << " vk 0x" << e.VirtualKey);
    EXPECT_EQ(HotKeys::VirtualKeyOf(e.Key, e.Keypad), e.VirtualKey);
    std::optional<HotKeys::TKeyEntry> back = HotKeys::KeyOf(e.VirtualKey);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->QtKey, int(e.Key));
    EXPECT_EQ(back->Keypad, e.Keypad);
    EXPECT_TRUE(codes.insert(e.VirtualKey).second) << "virtual key listed twice";
  }
}

TEST(HotKeyTable, ShiftedCharactersNameTheirUsKeys) {
  const std::pair<Qt::Key, int> shifted[] = {
      {Qt::Key_Exclam, '1'},      {Qt::Key_At, '2'},           {Qt::Key_NumberSign, '3'},
      {Qt::Key_Dollar, '4'},      {Qt::Key_Percent, '5'},      {Qt::Key_AsciiCircum, '6'},
      {Qt::Key_Ampersand, '7'},   {Qt::Key_Asterisk, '8'},     {Qt::Key_ParenLeft, '9'},
      {Qt::Key_ParenRight, '0'},  {Qt::Key_Colon, 0xBA},       {Qt::Key_Plus, 0xBB},
      {Qt::Key_Less, 0xBC},       {Qt::Key_Underscore, 0xBD},  {Qt::Key_Greater, 0xBE},
      {Qt::Key_Question, 0xBF},   {Qt::Key_AsciiTilde, 0xC0},  {Qt::Key_BraceLeft, 0xDB},
      {Qt::Key_Bar, 0xDC},        {Qt::Key_BraceRight, 0xDD},  {Qt::Key_QuoteDbl, 0xDE},
      {Qt::Key_Backtab, 0x09},
  };
  for (auto [key, vk] : shifted) EXPECT_EQ(HotKeys::VirtualKeyOf(key, false), vk) << int(key);
  EXPECT_EQ(std::size(shifted), std::size(HotKeys::ShiftedKeys));
}

TEST(HotKeyTable, KeysItCannotExpressAreRefused) {
  for (Qt::Key key : {Qt::Key_Meta, Qt::Key_Shift, Qt::Key_F25, Qt::Key_VolumeUp, Qt::Key_Eacute,
                      Qt::Key_unknown})
    EXPECT_FALSE(HotKeys::VirtualKeyOf(key, false)) << int(key);
  // A keypad key without an entry of its own is the key of that name (Num Lock off).
  EXPECT_EQ(HotKeys::VirtualKeyOf(Qt::Key_Home, true), 0x24);
  EXPECT_FALSE(HotKeys::KeyOf(0x5B));  // the Windows key
}

TEST(HotKeyCode, ModifierBitsAndValidation) {
  EXPECT_EQ(HotKeys::HotKeyCode({'X', true, true, false}), 24664);
  EXPECT_EQ(HotKeys::HotKeyFromCode(24664), (HotKeys::THotKey{'X', true, true, false}));
  EXPECT_EQ(HotKeys::HotKeyFromCode(0x8000 | 0x70), (HotKeys::THotKey{0x70, false, false, true}));
  for (std::int32_t bad : {0, 0x1000 | 'X', 0x10000 | 'X', 0x4000 | 0x5B, -1})
    EXPECT_FALSE(HotKeys::HotKeyFromCode(bad)) << bad;
}

}  // namespace
