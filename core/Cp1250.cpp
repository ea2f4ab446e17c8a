#include "Cp1250.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Bytes 0x80..0xFF; below 0x80 a byte is its own character.
constexpr std::array<char16_t, 128> HighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Every character of the high half lies below this bound, so the reverse map is one table.
constexpr char32_t ReverseLimit = 0x2200;

constexpr std::array<std::int16_t, ReverseLimit> MakeReverse() {
  std::array<std::int16_t, ReverseLimit> table{};
  for (auto& entry : table) entry = -1;
  for (int c = 0; c < 0x80; ++c) table[c] = static_cast<std::int16_t>(c);
  for (int b = 0; b < 0x80; ++b) table[HighHalf[b]] = static_cast<std::int16_t>(0x80 + b);
  return table;
}
constexpr auto Reverse = MakeReverse();

// The UTF-8 form of every byte, so decoding a page is one lookup per byte.
struct TUtf8Form {
  char Bytes[3];
  unsigned char Length;
};

constexpr std::array<TUtf8Form, 256> MakeUtf8Forms() {
  std::array<TUtf8Form, 256> forms{};
  for (int b = 0; b < 256; ++b) {
    char32_t c = b < 0x80 ? static_cast<char32_t>(b) : HighHalf[b - 0x80];
    TUtf8Form& f = forms[b];
    if (c < 0x80) {
      f.Bytes[0] = static_cast<char>(c);
      f.Length = 1;
    } else if (c < 0x800) {
      f.Bytes[0] = static_cast<char>(0xC0 | (c >> 6));
      f.Bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
      f.Length = 2;
    } else {
      f.Bytes[0] = static_cast<char>(0xE0 | (c >> 12));
      f.Bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      f.Bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
      f.Length = 3;
    }
  }
  return forms;
}
constexpr auto Utf8Forms = MakeUtf8Forms();

// Eight bytes at once, in any alignment; a word with none of HighBits set is plain ASCII.
constexpr std::uint64_t HighBits = 0x8080808080808080u;
std::uint64_t LoadWord(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// What DecodeUtf8 gives for a malformed sequence: no character at all.
constexpr char32_t Bad = 0x110000;

// Decodes one character at `at` and moves past it; a malformed sequence yields Bad and skips
// its lead byte together with the continuation bytes that were still acceptable.
char32_t DecodeUtf8(std::string_view s, std::size_t& at) {
  unsigned char lead = static_cast<unsigned char>(s[at++]);
  if (lead < 0x80) return lead;
  int extra;
  char32_t c;
  char32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07, min = 0x10000;
  } else {
    return Bad;
  }
  for (int k = 0; k < extra; ++k) {
    if (at >= s.size() || !IsContinuation(static_cast<unsigned char>(s[at]))) return Bad;
    c = (c << 6) | (static_cast<unsigned char>(s[at]) & 0x3F);
    ++at;
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Bad;
  return c;
}

}  // namespace

char16_t Cp1250ToUnicode(unsigned char byte) {
  return byte < 0x80 ? byte : HighHalf[byte - 0x80];
}

int UnicodeToCp1250(char32_t character) {
  return character < ReverseLimit ? Reverse[character] : -1;
}

std::string Cp1250ToUtf8(std::string_view bytes) {
  std::string out;
  AssignCp1250AsUtf8(out, bytes);
  return out;
}

void AssignCp1250AsUtf8(std::string& out, std::string_view bytes) {
  // Two passes, eight bytes at a time where no byte is above 127: the first finds the length, so
  // the string is sized once without filling three bytes per byte first; the second converts.
  const char* in = bytes.data();
  const std::size_t n = bytes.size();
  auto excess = [](char ch) -> std::size_t {
    return Utf8Forms[static_cast<unsigned char>(ch)].Length - 1u;
  };
  std::size_t longer = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    if (LoadWord(in + i) & HighBits)
      for (std::size_t k = i; k < i + 8; ++k) longer += excess(in[k]);
  for (; i < n; ++i) longer += excess(in[i]);
  if (longer == 0) {
    out.assign(bytes);
    return;
  }
  // Each byte writes all three bytes of its form; the two to spare take the last one's excess.
  out.resize(n + longer + 2);
  char* p = out.data();
  auto put = [&p](char ch) {
    const TUtf8Form& f = Utf8Forms[static_cast<unsigned char>(ch)];
    p[0] = f.Bytes[0];
    p[1] = f.Bytes[1];
    p[2] = f.Bytes[2];
    p += f.Length;
  };
  for (i = 0; i + 8 <= n; i += 8) {
    const std::uint64_t word = LoadWord(in + i);
    if (word & HighBits) {
      for (std::size_t k = i; k < i + 8; ++k) put(in[k]);
    } else {
      std::memcpy(p, &word, 8);
      p += 8;
    }
  }
  for (; i < n; ++i) put(in[i]);
  out.resize(n + longer);
}

bool IsValidUtf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size())
    if (DecodeUtf8(bytes, at) == Bad) return false;
  return true;
}

std::string Utf8ToCp1250(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    if (static_cast<unsigned char>(utf8[at]) < 0x80) {
      out.push_back(utf8[at++]);
      continue;
    }
    int b = UnicodeToCp1250(DecodeUtf8(utf8, at));
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}
