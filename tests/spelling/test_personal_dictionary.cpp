#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "SpellingFixture.h"
#include "core/SysErrors.h"
#include "spelling/PersonalDictionary.h"
#include "spelling/SpellingService.h"
#include "support/EnvOverride.h"
#include "support/Unprivileged.h"

using namespace std::string_literals;

namespace {

using TList = std::vector<std::string>;

TEST(PersonalDictionary, AddedWordsAreWrittenAtOnceAndReadBack) {
  TTempDir dir;
  const std::string path = dir.Path("config/zabo/dictionary.txt");  // the folders do not exist yet
  {
    TPersonalDictionary words(path);
    EXPECT_TRUE(words.Words().empty());
    words.Add(Doc("Žabák"));
    words.Add(Doc("mleko"));
    words.Add(Doc("Žabák"));
    EXPECT_EQ(ReadBytes(path), "Žabák\nmleko\n");  // UTF-8 in the file
  }
  TPersonalDictionary again(path);
  EXPECT_EQ(again.Words(), TList({"Žabák", "mleko"}));
  EXPECT_EQ(again.Cp1250Words(), TList({Doc("Žabák"), Doc("mleko")}));
  EXPECT_EQ(dir.Names(), std::set<std::string>{"config"});
  EXPECT_EQ(std::filesystem::directory_iterator(dir.Path("config/zabo"))->path().filename(),
            "dictionary.txt");  // no temporary file left beside it
}

TEST(PersonalDictionary, DamagedFileKeepsEveryGoodWord) {
  TTempDir dir;
  const std::string path = dir.Path("dictionary.txt");
  const std::string overlong(TPersonalDictionary::MaxWordBytes + 1, 'a');
  WriteBytes(path, "první\r\n"
                   "\xC8\xE1p\n"                 // code page 1250, not UTF-8
                   "nul\0uvnitř\n"s +              // a NUL byte
                   overlong + "\n" +               // overlong
                   "\xE2\x82\n"                   // a cut-off sequence
                   "\n  druhá \t\n"               // a blank line; spaces around a word
                   "Кошка\n"                      // good, though no page can hold it
                   "\xED\xA0\x80\n"               // a surrogate
                   "poslední");                   // no line break at the end
  TPersonalDictionary words(path);
  EXPECT_EQ(words.Words(), TList({"první", "druhá", "Кошка", "poslední"}));
  EXPECT_EQ(words.IgnoredLines(), 5);
  EXPECT_EQ(words.Cp1250Words(), TList({Doc("první"), Doc("druhá"), Doc("poslední")}));

  words.Add(Doc("nové"));
  EXPECT_EQ(ReadBytes(path), "první\ndruhá\nКошка\nposlední\nnové\n");
}

// Random bytes as the file: whatever is read is a word the file can hold, and it reads back the
// same after a write.
TEST(PersonalDictionary, RandomFilesReadAsGoodWords) {
  TTempDir dir;
  const std::string path = dir.Path("dictionary.txt");
  std::mt19937 random(28);
  const std::string pieces[] = {"\n", "\r\n", "\0", "\xC3", "\xA1", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                "Žabák", " ", "\t", "\x7F", "\x1B", std::string(150, 'x')};
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (int i = random() % 40; i > 0; --i) bytes += pieces[random() % std::size(pieces)];
    WriteBytes(path, bytes);
    TPersonalDictionary words(path);
    for (const std::string& word : words.Words()) {
      ASSERT_TRUE(IsValidUtf8(word)) << round;
      ASSERT_FALSE(word.empty()) << round;
      ASSERT_LE(word.size(), TPersonalDictionary::MaxWordBytes) << round;
      ASSERT_EQ(std::count_if(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }), 0);
    }
    const std::vector<std::string> read = words.Words();
    words.Add(Doc("nové"));
    std::vector<std::string> expected = read;
    if (std::find(read.begin(), read.end(), "nové") == read.end()) expected.push_back("nové");
    EXPECT_EQ(TPersonalDictionary(path).Words(), expected) << round;
  }
}

TEST(PersonalDictionary, WordsOfAnotherRunningCopyStay) {
  TTempDir dir;
  const std::string path = dir.Path("dictionary.txt");
  TPersonalDictionary mine(path);
  TPersonalDictionary theirs(path);
  theirs.Add(Doc("jejich"));
  mine.Add(Doc("moje"));
  EXPECT_EQ(ReadBytes(path), "moje\njejich\n");
  EXPECT_EQ(mine.Words(), TList({"moje", "jejich"}));
}

TEST(PersonalDictionary, FailedWriteKeepsTheWordAndTheFile) {
  TTempDir dir;
  const std::string path = dir.Path("dictionary.txt");
  WriteBytes(path, "stará\n");
  TPersonalDictionary words(path);
  std::filesystem::permissions(dir.Root(), std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
  {
    TUnprivileged unprivileged;
    EXPECT_THROW(words.Add(Doc("nová")), EInOutError);
  }
  std::filesystem::permissions(dir.Root(), std::filesystem::perms::owner_all);
  EXPECT_EQ(words.Words(), TList({"stará", "nová"}));
  EXPECT_EQ(ReadBytes(path), "stará\n");
}

TEST(PersonalDictionary, LivesBesideTheSettings) {
  TEnvOverride env;
  env.Set("ZABO_CONFIG_HOME", "/tmp/zabo-config-here");
  EXPECT_EQ(TPersonalDictionary::DefaultFilePath(), "/tmp/zabo-config-here/dictionary.txt");
  env.Set("ZABO_CONFIG_HOME", std::nullopt);
  env.Set("XDG_CONFIG_HOME", "/home/jana/.cfg");
  EXPECT_EQ(TPersonalDictionary::DefaultFilePath(), "/home/jana/.cfg/zabo/dictionary.txt");
}

TEST(IgnoredWords, ASetForTheSession) {
  TIgnoredWords ignored;
  EXPECT_TRUE(ignored.Add(Doc("Žabák")));
  EXPECT_FALSE(ignored.Add(Doc("Žabák")));
  EXPECT_TRUE(ignored.Contains(Doc("Žabák")));
  EXPECT_FALSE(ignored.Contains(Doc("žabák")));
}

}  // namespace

namespace {

// Added words survive a restart and a change of language; ignored ones last the session.
TEST(SpellingService, AddedAndIgnoredWordsAcrossLanguagesAndRestarts) {
  if (!SystemChecker("cs_CZ") || !SystemChecker("en_US"))
    GTEST_SKIP() << "needs hunspell-cs and hunspell-en-us in /usr/share/hunspell";
  TTempDir dir;
  const std::vector<std::string> folders = {"/usr/share/hunspell"};
  const std::string path = dir.Path("zabo/dictionary.txt");
  const std::string text = Doc("Dnes jsem koupil mleko a Zabo.");
  const auto wrong = [&](TSpellingService& s) {
    std::vector<std::string> words;
    for (const TWordRange& r : s.Checker()->Misspelled(text)) words.push_back(Cp1250ToUtf8(text.substr(r.Start, r.Length)));
    return words;
  };
  {
    TSpellingService service(folders, path);
    EXPECT_EQ(service.Checker(), nullptr);
    ASSERT_TRUE(service.SetLanguage("cs_CZ"));
    EXPECT_EQ(wrong(service), TList({"mleko", "Zabo"}));
    service.AddToDictionary(Doc("Zabo"));
    service.IgnoreAll(Doc("mleko"));
    EXPECT_EQ(wrong(service), TList{});
    ASSERT_TRUE(service.SetLanguage("en_US"));
    EXPECT_EQ(wrong(service), TList({"Dnes", "jsem", "koupil"}));
    ASSERT_TRUE(service.SetLanguage("cs_CZ"));
    EXPECT_EQ(wrong(service), TList{});
    EXPECT_FALSE(service.SetLanguage("xx_XX"));
    EXPECT_EQ(service.Checker(), nullptr);
    EXPECT_EQ(service.Language(), "");
  }
  TSpellingService restarted(folders, path);
  ASSERT_TRUE(restarted.SetLanguage("cs_CZ"));
  EXPECT_EQ(wrong(restarted), TList{"mleko"});
}

}  // namespace
