#include <gtest/gtest.h>

#include "common/CommaText.h"

namespace {

using L = std::vector<std::string>;

struct TBothWays {
  L Entries;
  std::string Text;
};

TEST(CommaText, EncodesAndReadsBack) {
  const std::vector<TBothWays> cases = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"C:\\My Documents\\a,b.zbd"}, "\"C:\\My Documents\\a,b.zbd\""},
      {{"plain", "with space"}, "plain,\"with space\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"tab\there", "line\r\nbreak", std::string("\x01")},
       "\"tab\there\",\"line\r\nbreak\",\"\x01\""},
      {{"a", "", "b"}, "a,\"\",b"},
      {{"a", ""}, "a,\"\""},
      {{"\x9E\xE1\x8A"}, "\x9E\xE1\x8A"},  // code page 1250 letters need no quotes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCommaText(c.Entries), c.Text);
    EXPECT_EQ(ParseCommaText(c.Text), c.Entries) << c.Text;
  }
}

TEST(CommaText, ReadsTextWrittenByHand) {
  const std::vector<std::pair<std::string, L>> cases = {
      {"  a , b  ", {"a", "b"}},
      {"a b", {"a", "b"}},  // a blank ends an unquoted entry
      {"a,", {"a"}},
      {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}},
      {"\"open quote", {"open quote"}},
      {"\"a\"b", {"a", "b"}},
      {std::string("a,b\0c", 5), {"a", "b"}},  // the text ends at a zero byte
      {"\r\n", {}},
  };
  for (const auto& [text, entries] : cases) EXPECT_EQ(ParseCommaText(text), entries) << text;
}

}  // namespace
