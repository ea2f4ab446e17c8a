#include <gtest/gtest.h>

#include <algorithm>

#include "SpellingFixture.h"
#include "spelling/WordTokenizer.h"

namespace {

// The words of a text (UTF-8 here) that the checker looks at, as UTF-8 again.
std::vector<std::string> Words(const std::string& utf8) {
  const std::string block = Doc(utf8);
  std::vector<std::string> words;
  for (const TWordRange& r : CheckedWords(block)) words.push_back(Cp1250ToUtf8(block.substr(r.Start, r.Length)));
  return words;
}

std::vector<std::string> MisspelledWords(TSpellChecker& checker, const std::string& utf8) {
  const std::string block = Doc(utf8);
  std::vector<std::string> words;
  for (const TWordRange& r : checker.Misspelled(block))
    words.push_back(Cp1250ToUtf8(block.substr(r.Start, r.Length)));
  return words;
}

using TList = std::vector<std::string>;

TEST(WordTokenizer, WordsAndSkippedTokens) {
  struct TCase {
    const char* Text;
    TList Words;
  } cases[] = {
      {"Příliš žluťoučký kůň úpěl ďábelské ódy.", {"Příliš", "žluťoučký", "kůň", "úpěl", "ďábelské", "ódy"}},
      {"ŽLUŤOUČKÝ kůň, ABC a NATO; A pak", {"kůň", "a", "A", "pak"}},
      {"V roce 2026 vyšla verze 1.90 pro mp3 a B2B", {"V", "roce", "vyšla", "verze", "pro", "a"}},
      {"viz https://www.example.cz/cesta?q=mleko, www.zabo.cz a (http://x.cz/a).", {"viz", "a"}},
      {"piš na jan.novak@example.cz, nebo „zabo@vantorel.cz“ dnes", {"piš", "na", "nebo", "dnes"}},
      {"don't, rock'n'roll, 'quoted' a-b -c d- e--f\r\nŁódź—Kraków…Śląsk",
       {"don't", "rock'n'roll", "quoted", "a-b", "c", "d", "e", "f", "Łódź", "Kraków", "Śląsk"}},
      {"\xC2\xA0 \t\r\n", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(Words(c.Text), c.Words) << c.Text;
}

TEST(WordTokenizer, RangesAreByteOffsetsOfTheBlock) {
  const std::string block = Doc("čaj, ÚŘAD\r\nmléko");
  EXPECT_EQ(CheckedWords(block), (std::vector<TWordRange>{{0, 3}, {11, 5}}));
  // Any byte at all: nothing but letters counts, and nothing runs past the block.
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  for (const TWordRange& r : CheckedWords(every)) ASSERT_LE(r.Start + r.Length, every.size());
}

TEST(SpellChecker, CzechWithAndWithoutDiacritics) {
  REQUIRE_DICTIONARY(cs, "cs_CZ");
  EXPECT_EQ(cs->Encoding(), "UTF-8");  // hunspell-cs 7.5 (Debian 12) declares UTF-8
  EXPECT_EQ(MisspelledWords(*cs, "Dnes jsem koupil mleko a chleba."), TList{"mleko"});
  EXPECT_EQ(MisspelledWords(*cs, "Je to příliš, prilis drahé."), TList{"prilis"});
  // A capital at a sentence's start, and skipped tokens that would all be wrong as words.
  EXPECT_EQ(MisspelledWords(*cs, "Příliš. Žluťoučký kůň v roce 2026 na https://zabo.cz, "
                                 "piš na jan@example.cz; ABC a XYZQ."),
            TList{});
  // Hyphenated words: known whole, or made of known parts.
  EXPECT_EQ(MisspelledWords(*cs, "česko-slovenský e-mail Rakousko-Uhersko mleko-chleba"),
            TList{"mleko-chleba"});
  EXPECT_TRUE(cs->IsCorrect(Doc("Mléko")));
  EXPECT_FALSE(cs->IsCorrect(Doc("mLéko")));
}

TEST(SpellChecker, SuggestionsInDocumentText) {
  REQUIRE_DICTIONARY(cs, "cs_CZ");
  const TList suggestions = cs->Suggest(Doc("mleko"));
  EXPECT_LE(suggestions.size(), TSpellChecker::MaxSuggestions);
  EXPECT_NE(std::find(suggestions.begin(), suggestions.end(), Doc("mléko")), suggestions.end())
      << suggestions.size() << " suggestions";
  const TList forPrilis = cs->Suggest(Doc("prilis"));
  EXPECT_NE(std::find(forPrilis.begin(), forPrilis.end(), Doc("příliš")), forPrilis.end());
}

TEST(SpellChecker, AcceptedWordsAndTheirCapitals) {
  REQUIRE_DICTIONARY(cs, "cs_CZ");
  EXPECT_EQ(MisspelledWords(*cs, "Zabo umí Zabo"), TList({"Zabo", "Zabo"}));
  cs->Accept(Doc("Zabo"));
  cs->Accept(Doc("mňaučítko"));
  EXPECT_EQ(MisspelledWords(*cs, "Zabo, mňaučítko, Mňaučítko, MŇAUČÍTKO, zabo"), TList{"zabo"});
}

TEST(SpellChecker, EnglishAlongside) {
  REQUIRE_DICTIONARY(en, "en_US");
  EXPECT_EQ(MisspelledWords(*en, "Don't check the recieved milk. Příliš"), TList({"recieved", "Příliš"}));
}

// A dictionary in ISO 8859-2: its bytes for š, ť and ž differ from code page 1250's, so a word
// with them is found only when converted.
TEST(SpellChecker, DictionaryInIso8859_2) {
  TTempDir dir;
  const TDictionaryInfo info =
      WriteDictionary(dir, "cs_TEST", "SET ISO8859-2\nTRY a\xED\xB9\xBB\xBE\n",
                      {"\xBElu\xBBou\xE8k\xFD", "\xB9\xEDp", "kotel"});  // žluťoučký, šíp
  auto checker = TSpellChecker::Load(info);
  ASSERT_TRUE(checker);
  EXPECT_EQ(checker->Encoding(), "ISO8859-2");
  EXPECT_EQ(MisspelledWords(*checker, "Šíp, šíp, kotel, šip, žlutoučký"), TList({"šip", "žlutoučký"}));
  EXPECT_EQ(checker->Suggest(Doc("šip")), TList{Doc("šíp")});
  EXPECT_EQ(checker->Suggest(Doc("žlutoučký")), TList{Doc("žluťoučký")});
  checker->Accept(Doc("ťuk"));
  EXPECT_TRUE(checker->IsCorrect(Doc("Ťuk")));
  // Letters ISO 8859-2 has no place for cannot be in the dictionary.
  EXPECT_FALSE(checker->IsCorrect(Doc("šíp€")));
}

TEST(SpellChecker, DictionaryInUtf8) {
  TTempDir dir;
  // ĉ (Esperanto) is a letter code page 1250 lacks.
  const TDictionaryInfo info =
      WriteDictionary(dir, "xx_TEST", "SET UTF-8\nTRY aĉčř\n", {"čaj", "ĉaj", "řeka"});
  auto checker = TSpellChecker::Load(info);
  ASSERT_TRUE(checker);
  EXPECT_EQ(MisspelledWords(*checker, "Čaj, řeka, reka, čajj"), TList({"reka", "čajj"}));
  EXPECT_EQ(checker->Suggest(Doc("reka")), TList{Doc("řeka")});
  // "ĉaj" would reach the page as "?aj": it is left out.
  EXPECT_EQ(checker->Suggest(Doc("caj")), TList{Doc("čaj")});
}

TEST(SpellChecker, UnreadableDictionaryLoadsNothing) {
  TTempDir dir;
  EXPECT_FALSE(TSpellChecker::Load({"cs_CZ", dir.Path("cs_CZ.aff"), dir.Path("cs_CZ.dic")}));
  const TDictionaryInfo strange = WriteDictionary(dir, "zz", "SET NO-SUCH-ENCODING\n", {"a"});
  EXPECT_FALSE(TSpellChecker::Load(strange));
}

}  // namespace
