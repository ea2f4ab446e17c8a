#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "SpellingFixture.h"
#include "spelling/SpellingService.h"
#include "support/EnvOverride.h"

namespace {

using TList = std::vector<std::string>;

std::vector<std::string> Codes(const std::vector<TDictionaryInfo>& list) {
  std::vector<std::string> codes;
  for (const TDictionaryInfo& info : list) codes.push_back(info.Code);
  return codes;
}

TEST(Dictionaries, FoldersFollowTheDesktopsDataFolders) {
  TEnvOverride env;
  env.Set("HOME", "/home/jana");
  env.Set("XDG_DATA_HOME", std::nullopt);
  env.Set("XDG_DATA_DIRS", std::nullopt);
  EXPECT_EQ(DictionaryFolders(), TList({"/home/jana/.local/share/hunspell",
                                        "/usr/local/share/hunspell", "/usr/share/hunspell"}));
  env.Set("XDG_DATA_HOME", "/data/jana");
  env.Set("XDG_DATA_DIRS", "/opt/share/:relative::/usr/share");
  EXPECT_EQ(DictionaryFolders(),
            TList({"/data/jana/hunspell", "/opt/share/hunspell", "/usr/share/hunspell"}));
}

TEST(Dictionaries, PairsByCodeTheUsersFirst) {
  TTempDir mine, system;
  const TDictionaryInfo own = WriteDictionary(mine, "cs_CZ", "SET UTF-8\n", {"vlastní"});
  WriteDictionary(system, "cs_CZ", "SET UTF-8\n", {"systémový"});
  WriteDictionary(system, "sk_SK", "SET UTF-8\n", {"slovo"});
  WriteDictionary(system, "hyph_cs_CZ", "", {});
  WriteBytes(system.Path("de_DE.aff"), "SET UTF-8\n");  // no .dic beside it
  std::filesystem::create_directory(system.Path("en_US.aff"));
  const auto list = FindDictionaries({mine.Root().string(), "/no/such/folder", system.Root().string()});
  EXPECT_EQ(Codes(list), TList({"cs_CZ", "sk_SK"}));
  EXPECT_EQ(list.front().DicPath, own.DicPath);
}

TEST(Dictionaries, NoneInstalled) {
  TTempDir empty;
  TEnvOverride env;
  env.Set("XDG_DATA_HOME", empty.Path("data"));
  env.Set("XDG_DATA_DIRS", empty.Root().string());
  EXPECT_TRUE(FindDictionaries().empty());
  TSpellingService service(DictionaryFolders(), empty.Path("dictionary.txt"));
  EXPECT_TRUE(service.Dictionaries().empty());
  EXPECT_FALSE(service.SetLanguage("cs_CZ"));
  EXPECT_EQ(service.Checker(), nullptr);
  service.IgnoreAll(Doc("mleko"));
  service.AddToDictionary(Doc("mleko"));  // kept for a later language
  EXPECT_EQ(service.Personal().Words(), TList{"mleko"});
  const TLanguageChoice choice = DefaultSpellingLanguage({}, "cs_CZ.UTF-8");
  EXPECT_EQ(choice.Code, "");
  EXPECT_NE(choice.Hint.find("hunspell-cs"), std::string::npos) << choice.Hint;
}

TEST(Dictionaries, DisplayNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"cs_CZ", "čeština"},          {"sk_SK", "slovenština"},
      {"en_US", "angličtina (USA)"}, {"en_GB", "angličtina (Velká Británie)"},
      {"pl_PL", "polština"},         {"de_DE_frami", "němčina (de_DE_frami)"},
      {"de_AT", "němčina (Rakousko)"}, {"en_IE", "angličtina (en_IE)"},
      {"cs", "čeština"},             {"xx_YY", "xx_YY"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(LanguageDisplayName(code), name) << code;
}

TEST(Dictionaries, DefaultLanguage) {
  const std::string noCzech = "Kontrola pravopisu je vypnutá: není nainstalován slovník pro češtinu";
  const std::string pick = "; jazyk lze vybrat v nabídce Jazyk kontroly pravopisu.";
  struct TCase {
    TList Installed;
    const char* Locale;
    TLanguageChoice Expected;
  } cases[] = {
      {{"cs_CZ", "en_US", "sk_SK"}, "sk_SK.UTF-8", {"cs_CZ", ""}},
      {{"cs", "en_US"}, "en_US.UTF-8", {"cs", ""}},
      {{"en_GB", "en_US", "sk_SK"}, "sk_SK.UTF-8", {"sk_SK", ""}},
      {{"en_GB", "en_US"}, "en_US.UTF-8", {"en_US", ""}},
      {{"en_GB", "en_US"}, "en_AU.UTF-8@euro", {"en_GB", ""}},
      {{"de_DE_frami", "en_US"}, "de_DE.UTF-8", {"de_DE_frami", ""}},
      {{"de_AT", "de_DE"}, "de_DE", {"de_DE", ""}},
      {{"en_US"}, "de_DE.UTF-8", {"", noCzech + " ani pro jazyk prostředí (de_DE)" + pick}},
      {{"en_US"}, "C.UTF-8", {"", noCzech + pick}},
      {{"en_US"}, "", {"", noCzech + pick}},
      {{"en_US"}, "cs_CZ.UTF-8", {"", noCzech + pick}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DefaultSpellingLanguage(c.Installed, c.Locale), c.Expected)
        << c.Locale << " with " << c.Installed.size() << " dictionaries";
}

TEST(Dictionaries, LocaleOfTheDesktop) {
  TEnvOverride env;
  env.Set("LC_ALL", std::nullopt);
  env.Set("LC_MESSAGES", std::nullopt);
  env.Set("LANG", "de_DE.UTF-8");
  EXPECT_EQ(DesktopLocaleName(), "de_DE.UTF-8");
  env.Set("LC_MESSAGES", "sk_SK.UTF-8");
  EXPECT_EQ(DesktopLocaleName(), "sk_SK.UTF-8");
  env.Set("LC_ALL", "cs_CZ.UTF-8");
  EXPECT_EQ(DesktopLocaleName(), "cs_CZ.UTF-8");
}

TEST(Dictionaries, TheSystemsCzechAndEnglish) {
  REQUIRE_DICTIONARY(cs, "cs_CZ");
  REQUIRE_DICTIONARY(en, "en_US");
  TEnvOverride env;
  env.Set("XDG_DATA_HOME", "/nonexistent");
  env.Set("XDG_DATA_DIRS", "/usr/share");
  const TList codes = Codes(FindDictionaries());
  EXPECT_NE(std::find(codes.begin(), codes.end(), "cs_CZ"), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), "en_US"), codes.end());
  EXPECT_EQ(DefaultSpellingLanguage(codes, "en_US.UTF-8").Code, "cs_CZ");
}

}  // namespace
