#include "spelling/WordTokenizer.h"

#include <array>

#include "core/Cp1250.h"

namespace {

enum : unsigned char { Letter = 1, Capital = 2 };

// What each byte is, from the codec's table: Latin letters of Unicode's first three blocks (the
// only letters code page 1250 has), with the multiplication and division signs left out.
const std::array<unsigned char, 256> Kinds = [] {
  std::array<unsigned char, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    const char16_t c = Cp1250ToUnicode(static_cast<unsigned char>(b));
    const bool ascii = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    const bool latin1 = c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
    const bool extendedA = c >= 0x100 && c <= 0x17F;
    if (!ascii && !latin1 && !extendedA) continue;
    bool capital = (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE);
    if (extendedA) {
      // Extended-A pairs capital/small at even/odd code points, shifted by one in 0x139..0x148
      // and 0x179..0x17E.
      const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
      capital = shifted ? (c % 2 == 1) : (c % 2 == 0);
    }
    kinds[b] = Letter | (capital ? Capital : 0);
  }
  return kinds;
}();

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsCp1250Letter(unsigned char byte) {
  return Kinds[byte] & Letter;
}

namespace spelling_detail {

bool IsSpace(unsigned char byte) {
  // Tab, line breaks, space and the no-break space.
  return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == '\f' ||
         byte == '\v' || byte == 0xA0;
}

bool IsAddress(std::string_view chunk) {
  // Opening quotes and brackets do not hide an address behind them.
  while (!chunk.empty() && !IsCp1250Letter(static_cast<unsigned char>(chunk.front())) &&
         !(chunk.front() >= '0' && chunk.front() <= '9'))
    chunk.remove_prefix(1);
  if (StartsWithNoCase(chunk, "www.")) return true;
  if (chunk.find("://") != std::string_view::npos) return true;
  const std::size_t at = chunk.find('@');
  return at != std::string_view::npos && at > 0 && at + 1 < chunk.size();
}

bool WantsCheck(std::string_view word) {
  int letters = 0;
  bool allCapitals = true;
  for (const char ch : word) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= '0' && b <= '9') return false;
    if (!(Kinds[b] & Letter)) continue;
    ++letters;
    if (!(Kinds[b] & Capital)) allCapitals = false;
  }
  return !(letters >= 2 && allCapitals);
}

}  // namespace spelling_detail

std::vector<TWordRange> CheckedWords(std::string_view block) {
  std::vector<TWordRange> words;
  ForEachCheckedWord(block, [&](TWordRange r) { words.push_back(r); });
  return words;
}
