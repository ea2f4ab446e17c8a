#include "KeySyms.h"

#include "common/HotKeys.h"

namespace {

// The keys whose keysym is neither their Latin-1 character nor in a run (F-keys, keypad digits).
struct TNamedKeySym {
  int QtKey;
  std::uint32_t Code;
  const char* Name;
};
constexpr TNamedKeySym SpecialKeySyms[] = {
    {HotKeys::QtSpecial + 0x00, 0xff1b, "Escape"},    {HotKeys::QtSpecial + 0x01, 0xff09, "Tab"},
    {HotKeys::QtSpecial + 0x03, 0xff08, "BackSpace"}, {HotKeys::QtSpecial + 0x04, 0xff0d, "Return"},
    {HotKeys::QtSpecial + 0x06, 0xff63, "Insert"},    {HotKeys::QtSpecial + 0x07, 0xffff, "Delete"},
    {HotKeys::QtSpecial + 0x08, 0xff13, "Pause"},     {HotKeys::QtSpecial + 0x09, 0xff61, "Print"},
    {HotKeys::QtSpecial + 0x10, 0xff50, "Home"},      {HotKeys::QtSpecial + 0x11, 0xff57, "End"},
    {HotKeys::QtSpecial + 0x12, 0xff51, "Left"},      {HotKeys::QtSpecial + 0x13, 0xff52, "Up"},
    {HotKeys::QtSpecial + 0x14, 0xff53, "Right"},     {HotKeys::QtSpecial + 0x15, 0xff54, "Down"},
    {HotKeys::QtSpecial + 0x16, 0xff55, "Page_Up"},   {HotKeys::QtSpecial + 0x17, 0xff56, "Page_Down"},
    {HotKeys::QtSpecial + 0x25, 0xff7f, "Num_Lock"},  {HotKeys::QtSpecial + 0x26, 0xff14, "Scroll_Lock"},
    {HotKeys::QtSpecial + 0x55, 0xff67, "Menu"},
};
// Punctuation: the keysym is the character; only the name is the table's.
constexpr TNamedKeySym Punctuation[] = {
    {' ', ' ', "space"},   {';', ';', "semicolon"},    {'=', '=', "equal"},
    {',', ',', "comma"},   {'-', '-', "minus"},        {'.', '.', "period"},
    {'/', '/', "slash"},   {'`', '`', "grave"},        {'[', '[', "bracketleft"},
    {'\\', '\\', "backslash"}, {']', ']', "bracketright"}, {'\'', '\'', "apostrophe"},
};
// The keypad's operators sit at 0xffaa..0xffaf.
constexpr TNamedKeySym KeypadKeySyms[] = {
    {'*', 0xffaa, "KP_Multiply"}, {'+', 0xffab, "KP_Add"},     {'-', 0xffad, "KP_Subtract"},
    {'.', 0xffae, "KP_Decimal"},  {'/', 0xffaf, "KP_Divide"},
};

template <std::size_t N>
const TNamedKeySym* Find(const TNamedKeySym (&table)[N], int key) {
  for (const TNamedKeySym& k : table)
    if (k.QtKey == key) return &k;
  return nullptr;
}

}  // namespace

TKeySym KeySymOf(int virtualKey) {
  const auto entry = HotKeys::KeyOf(virtualKey);
  if (!entry) return {};
  const int key = entry->QtKey;
  if (entry->Keypad) {
    if (key >= '0' && key <= '9')
      return {0xffb0 + std::uint32_t(key - '0'), "KP_" + std::string(1, char(key))};
    if (const TNamedKeySym* k = Find(KeypadKeySyms, key)) return {k->Code, k->Name};
    return {0xff80 + std::uint32_t(key), {}};
  }
  if (key >= HotKeys::QtF1 && key < HotKeys::QtF1 + 24)
    return {0xffbe + std::uint32_t(key - HotKeys::QtF1), "F" + std::to_string(key - HotKeys::QtF1 + 1)};
  if (const TNamedKeySym* k = Find(SpecialKeySyms, key)) return {k->Code, k->Name};
  if (const TNamedKeySym* k = Find(Punctuation, key)) return {k->Code, k->Name};
  if (key >= 'A' && key <= 'Z') return {std::uint32_t(key - 'A' + 'a'), std::string(1, char(key - 'A' + 'a'))};
  if (key >= '0' && key <= '9') return {std::uint32_t(key), std::string(1, char(key))};
  return key > 0 && key < 0x100 ? TKeySym{std::uint32_t(key), {}} : TKeySym{};
}
