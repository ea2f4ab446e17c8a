#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/StrUtils.h"

namespace {

TEST(StrUtils, RepeatChar) {
  EXPECT_EQ(RepeatChar('=', 5), "=====");
  EXPECT_EQ(RepeatChar('-', 1), "-");
  EXPECT_EQ(RepeatChar('x', 0), "");
  EXPECT_EQ(RepeatChar('x', -3), "");
}

TEST(StrUtils, ReplaceRange) {
  struct Case {
    const char* s;
    int index, count;
    const char* sub;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 1, 2, "X", "Xcdef"},      // 1-based: the first character is index 1
      {"abcdef", 3, 0, "XY", "abXYcdef"},  // pure insertion
      {"abcdef", 6, 1, "", "abcde"},
      {"abcdef", 7, 0, "!", "abcdef!"},  // just past the end appends
      {"abcdef", 4, 99, "Z", "abcZ"},    // count clipped at the end
      {"abcdef", 0, 2, "Z", "Zbcdef"},   // index before the start clipped to 1
      {"abc", 10, 2, "Z", "abcZ"},
      {"", 1, 0, "new", "new"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceRange(c.s, c.index, c.count, c.sub), c.expected)
        << c.s << " " << c.index << " " << c.count;
}

// The definition itself: replace the first occurrence, search again from the start.
std::string ReplaceAllByDefinition(std::string s, const std::string& find, const std::string& sub) {
  for (std::size_t at; (at = s.find(find)) != std::string::npos;) s.replace(at, find.size(), sub);
  return s;
}

TEST(StrUtils, ReplaceAll) {
  struct Case {
    const char* s;
    const char* find;
    const char* sub;
    const char* expected;
  };
  const Case cases[] = {
      {"a  b   c", "  ", " ", "a b c"},  // repeated until no double space is left
      {"aaaa", "aa", "a", "a"},
      {"xaab", "ab", "b", "xb"},  // a new occurrence formed to the left of the last one
      {"abcabc", "b", "", "acac"},
      {"abc", "z", "y", "abc"},
      {"abc", "", "y", "abc"},   // nothing to find
      {"ab", "a", "aa", "aab"},  // Sub containing Find: one pass, no endless loop
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.s, c.find, c.sub), c.expected) << c.s;
}

TEST(StrUtils, ReplaceAllMatchesItsDefinitionOnRandomText) {
  std::mt19937 random(7);
  auto word = [&](int maxLength) {
    std::string w(random() % (maxLength + 1), ' ');
    for (char& ch : w) ch = "ab\r\n"[random() % 4];
    return w;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string s = word(24), find = word(3), sub = word(2);
    if (find.empty() || sub.find(find) != std::string::npos) continue;
    ASSERT_EQ(ReplaceAll(s, find, sub), ReplaceAllByDefinition(s, find, sub))
        << "s=" << s << " find=" << find << " sub=" << sub;
  }
}

}  // namespace
