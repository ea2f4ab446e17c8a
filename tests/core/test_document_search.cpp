// Finding text through the document: matching inside one text, and the walk from item to item.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "core/AppDocument.h"
#include "core/Cp1250.h"
#include "core/DocumentSearch.h"
#include "support/NoListeners.h"

namespace {

struct TGroupShape {
  std::string Text;
  std::vector<std::string> Pages;
};

class DocumentSearchTest : public ::testing::Test {
 protected:
  TNoListeners quiet;
  TAppDocument doc;

  void Build(const std::vector<TGroupShape>& groups) {
    for (const TGroupShape& shape : groups) {
      auto group = std::make_unique<TZBDGroup>();
      group->SetName("g");
      group->SetText(shape.Text);
      for (const std::string& text : shape.Pages) {
        auto page = std::make_unique<TZBDPage>();
        page->SetName("p");
        page->SetText(text);
        group->Pages().Add(std::move(page));
      }
      doc.Groups().Add(std::move(group));
    }
  }

  // Group, page, selection start and length of the active item.
  std::tuple<int, int, int, int> Where() {
    TZBDPage* page = doc.ActivePageObject();
    TZBDGroup* group = doc.ActiveGroupObject();
    return {doc.ActiveGroup(), doc.ActivePage(), page ? page->SelStart() : group->SelStart(),
            page ? page->SelLength() : group->SelLength()};
  }

  bool Find(const std::string& find, TSearchOptions options = {}) {
    return TDocumentSearch(doc, find, options).Run();
  }
};

TEST_F(DocumentSearchTest, RepeatedFindsStepThroughEveryOccurrenceThenMoveOn) {
  Build({{"", {"abc abc abc", "", "x abc"}}});
  doc.SetActive(0, 0);
  using W = std::tuple<int, int, int, int>;
  for (W expected : {W{0, 0, 0, 3}, W{0, 0, 4, 3}, W{0, 0, 8, 3}, W{0, 2, 2, 3}}) {
    EXPECT_TRUE(Find("abc"));
    EXPECT_EQ(Where(), expected);
  }
  // Nothing further: the caret stays behind the last match, on the last item.
  EXPECT_FALSE(Find("abc"));
  EXPECT_EQ(Where(), (W{0, 2, 5, 0}));
}

TEST_F(DocumentSearchTest, UpFromAGroupsOwnTextContinuesAtTheEndOfThePreviousGroupsLastPage) {
  Build({{"abc", {}}, {"", {"abc ab abc xx", "abc abc"}}, {"zz abc", {"abc"}}});
  doc.SetActive(2, -1);
  doc.ActiveGroupObject()->SetSelStart(2);
  TSearchOptions up{TSearchDirection::Up};
  using W = std::tuple<int, int, int, int>;
  for (W expected : {W{1, 1, 4, 3}, W{1, 1, 0, 3}, W{1, 0, 7, 3}, W{1, 0, 0, 3}, W{0, -1, 0, 3}}) {
    EXPECT_TRUE(Find("abc", up));
    EXPECT_EQ(Where(), expected);
  }
  EXPECT_FALSE(Find("abc", up));
  EXPECT_EQ(Where(), (W{0, -1, 0, 0}));
}

TEST_F(DocumentSearchTest, ItemsPassedGetTheirCaretAtTheStartAndAreOpened) {
  Build({{"", {"one"}}, {"", {"two", "three"}}, {"", {"last needle"}}});
  doc.Groups().Items(1)->Pages().Items(0)->SetSelStart(2);
  doc.Groups().Items(1)->Pages().Items(0)->SetSelLength(1);
  doc.Groups().Items(1)->SetExpanded(false);
  doc.SetActive(0, 0);
  ASSERT_TRUE(Find("needle"));
  EXPECT_EQ(Where(), std::make_tuple(2, 0, 5, 6));
  TZBDPage* passed = doc.Groups().Items(1)->Pages().Items(0);
  EXPECT_EQ(passed->SelStart(), 0);
  EXPECT_EQ(passed->SelLength(), 0);
  EXPECT_TRUE(doc.Groups().Items(1)->Expanded());
}

TEST_F(DocumentSearchTest, EmptyFindTextWalksToTheEndInEitherDirection) {
  Build({{"start", {"a"}}, {"end text", {"b", "last page"}}});
  doc.SetActive(0, 0);
  EXPECT_FALSE(Find(""));
  EXPECT_EQ(Where(), std::make_tuple(1, 1, 0, 0));
  EXPECT_FALSE(Find("", {TSearchDirection::Up}));
  EXPECT_EQ(Where(), std::make_tuple(0, -1, 5, 0));
}

TEST_F(DocumentSearchTest, NoDirectionIsAnErrorAndNothingMoves) {
  Build({{"", {"abc", "abc"}}});
  doc.SetActive(0, 0);
  EXPECT_THROW(
      {
        try {
          Find("abc", {TSearchDirection::None});
        } catch (const Exception& e) {
          EXPECT_STREQ(e.what(), "GetNextNode: Neither SearchDownItem or SearchUpItem is Checked.");
          throw;
        }
      },
      Exception);
  EXPECT_EQ(Where(), std::make_tuple(0, 0, 0, 0));
}

TEST_F(DocumentSearchTest, NothingActiveSearchesNothing) {
  Build({{"abc", {}}});
  doc.SetActive(-1, -1);
  EXPECT_FALSE(Find("abc"));
  EXPECT_EQ(doc.ActiveGroup(), -1);
}

// ---------------------------------------------------------------------------------------------
// Matching inside one text

std::string Cp(const char* utf8) {
  return Utf8ToCp1250(utf8);
}

struct TMatchCase {
  const char* Name;
  std::string Find, Text;
  bool CaseSensitive, WholeWords;
  std::size_t Forward, Backward;
};

class MatchTest : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(MatchTest, FindsTheFirstAndLastAcceptedOccurrence) {
  const TMatchCase& c = GetParam();
  TTextMatcher matcher(c.Find, c.CaseSensitive, c.WholeWords);
  EXPECT_EQ(matcher.FindForward(c.Text), c.Forward);
  EXPECT_EQ(matcher.FindBackward(c.Text), c.Backward);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchTest,
    ::testing::Values(TMatchCase{"CaseFolded", "Abc", "xx aBC", false, false, 4, 4},
                      TMatchCase{"CaseKept", "Abc", "xx aBC", true, false, 0, 0},
                      TMatchCase{"CzechCapitals", Cp("ŘEŘICHA ŽLUŤOUČKÝ"),
                                 Cp("x řeřicha žluťoučký"), false, false, 3, 3},
                      TMatchCase{"CzechCaseKept", Cp("Č"), Cp("č Č"), true, false, 3, 3},
                      TMatchCase{"SlovakAndHungarian", Cp("ĽŐŔ"), Cp("ľőŕ"), false, false, 1, 1},
                      TMatchCase{"WholeWordNotInside", "the", "other", false, true, 0, 0},
                      TMatchCase{"WholeWordAtStartAndBeforeComma", "the", "the other, the, x",
                                 false, true, 1, 12},
                      TMatchCase{"WordCharactersJoin", "a", "#a $a a_ a@ ~a", false, true, 0, 0},
                      TMatchCase{"SeparatorsSplit", "a", "(a", false, true, 2, 2},
                      TMatchCase{"CzechQuotesSplit", "a", Cp("„a“"), false, true, 2, 2},
                      TMatchCase{"NoBreakSpaceJoins", "a", Cp("\u00A0a"), false, true, 0, 0},
                      TMatchCase{"EmptyFind", "", "abc", false, false, 0, 0},
                      TMatchCase{"EmptyText", "a", "", false, false, 0, 0},
                      TMatchCase{"LongerThanText", "abcd", "abc", false, false, 0, 0},
                      TMatchCase{"Overlapping", "aa", "aaa", false, false, 1, 2},
                      TMatchCase{"RejectedThenAccepted", "ab", "abab ab", false, true, 6, 6}),
    [](const auto& info) { return std::string(info.param.Name); });

// The skipping search must find exactly what trying every position finds.
TEST(MatchProperty, AgreesWithTryingEveryPosition) {
  std::mt19937 random(7);
  const std::string alphabet = Cp("aAbB čČ,");
  auto word = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string find = word(1 + random() % 3), text = word(random() % 80);
    const bool caseSensitive = random() % 2, whole = random() % 2;
    TTextMatcher matcher(find, caseSensitive, whole);
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i + find.size() <= text.size(); ++i) {
      if (matcher.TextsMatch(text.substr(i, find.size()), find) &&
          (!whole || matcher.IsWholeWord(text, i + 1))) {
        if (!first) first = i + 1;
        last = i + 1;
      }
    }
    ASSERT_EQ(matcher.FindForward(text), first) << find << " in " << text;
    ASSERT_EQ(matcher.FindBackward(text), last) << find << " in " << text;
  }
}

TEST(WordSeparators, SeventyNineBytesEndAWord) {
  std::string separators;
  for (int b = 0; b < 256; ++b)
    if (IsWordSeparator(static_cast<unsigned char>(b))) separators += static_cast<char>(b);
  EXPECT_EQ(separators.size(), 79u);
  for (unsigned char b : {'#', '$', '@', '_', '~', '0', 'z'}) EXPECT_FALSE(IsWordSeparator(b)) << b;
  for (const char* s : {"–", "—", "…", "‰", "‹", "›", "•", "«", "»", "±", "×", "÷", "¦", "‚"})
    EXPECT_TRUE(IsWordSeparator(static_cast<unsigned char>(Cp(s)[0]))) << s;
  for (const char* s : {"§", "°", "\u00A0", "ß"})
    EXPECT_FALSE(IsWordSeparator(static_cast<unsigned char>(Cp(s)[0]))) << s;
}

}  // namespace
