#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>

#include "core/Cp1250.h"

namespace {

std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

// The system's own converter, for an independent view of the defined bytes.
std::string SystemDecode(unsigned char byte) {
  iconv_t cd = ::iconv_open("UTF-8", "CP1250");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "unavailable";
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* inp = in;
  char* outp = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  std::size_t rc = ::iconv(cd, &inp, &inLeft, &outp, &outLeft);
  ::iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return "undefined";
  return std::string(out, static_cast<std::size_t>(outp - out));
}

TEST(Cp1250, EveryByteRoundTrips) {
  const std::string all = AllBytes();
  EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(UnicodeToCp1250(Cp1250ToUnicode(static_cast<unsigned char>(b))), b) << b;
}

TEST(Cp1250, DefinedBytesAgreeWithTheSystemConverter) {
  if (SystemDecode('A') == "unavailable") GTEST_SKIP() << "no CP1250 converter in this system";
  for (int b = 0x80; b < 256; ++b) {
    std::string expected = SystemDecode(static_cast<unsigned char>(b));
    if (expected == "undefined") continue;
    EXPECT_EQ(Cp1250ToUtf8(std::string(1, static_cast<char>(b))), expected) << std::hex << b;
  }
}

TEST(Cp1250, KnownCharacters) {
  struct Case {
    char32_t character;
    int byte;
  };
  const Case cases[] = {{U'A', 0x41}, {U'\r', 0x0D}, {U'č', 0xE8},  {U'Ř', 0xD8},
                        {U'ů', 0xF9}, {U'€', 0x80},  {U'„', 0x84},  {U'ˇ', 0xA1},
                        {U'˙', 0xFF}, {0x81, 0x81},  {0x98, 0x98},  {U'Ā', -1},
                        {U'ø', -1},   {U'中', -1},   {0x1F600, -1}, {0x110000, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(UnicodeToCp1250(c.character), c.byte)
        << std::hex << static_cast<std::uint32_t>(c.character);
    if (c.byte >= 0) {
      EXPECT_EQ(static_cast<char32_t>(Cp1250ToUnicode(static_cast<unsigned char>(c.byte))),
                c.character);
    }
  }
}

TEST(Cp1250, Utf8Conversion) {
  struct Case {
    const char* utf8;
    const char* cp1250;
  };
  const Case cases[] = {
      {"Příliš žluťoučký kůň",
       "P\xF8\xED"
       "li\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2"},
      {"a\r\nb", "a\r\nb"},
      {"smile 😀 here", "smile ? here"},  // a character the code page lacks
      {"Øre", "?re"},
      {"\xC3", "?"},              // cut sequence
      {"\xC3(x", "?(x"},          // bad continuation keeps the next character
      {"\xC0\xAF", "??"},         // overlong form
      {"\xED\xA0\x80!", "?!"},    // surrogate
      {"\x80", "?"},              // lone continuation byte
      {"\xF4\x90\x80\x80", "?"},  // beyond U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1250(c.utf8), c.cp1250) << c.utf8;
  EXPECT_EQ(Cp1250ToUtf8("\x8A\xE1\x84x\x93"), "Šá„x“");
  EXPECT_EQ(Cp1250ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// The converter goes through eight bytes at a time: a byte above 127 at every place of a word, in
// the tail after the last whole word and at the very end, with ASCII around it, comes out as the
// character of that byte, into a kept string longer or shorter than the result.
TEST(Cp1250, ConversionAtEveryPlaceOfAWord) {
  auto utf8Of = [](unsigned char byte) {
    const char16_t c = Cp1250ToUnicode(byte);
    std::string s;
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else if (c < 0x800) {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (c >> 12));
      s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
  };
  // A two-byte character, a three-byte one and the C1 control code page 1250 leaves undefined.
  for (unsigned char high : {0xE8, 0x84, 0x81}) {
    for (std::size_t length = 0; length <= 25; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::string bytes, expected;
        for (std::size_t i = 0; i < length; ++i) {
          const unsigned char b = i == at ? high : static_cast<unsigned char>('a' + i % 26);
          bytes += static_cast<char>(b);
          expected += utf8Of(b);
        }
        SCOPED_TRACE(testing::Message()
                     << std::hex << int(high) << std::dec << " at " << at << " of " << length);
        EXPECT_EQ(Cp1250ToUtf8(bytes), expected);
        std::string kept(100, 'x');
        AssignCp1250AsUtf8(kept, bytes);
        EXPECT_EQ(kept, expected);
        kept = "";
        AssignCp1250AsUtf8(kept, bytes);
        EXPECT_EQ(kept, expected);
      }
    }
  }
}

}  // namespace
