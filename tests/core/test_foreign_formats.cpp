#include <gtest/gtest.h>

#include "core/AppDocument.h"
#include "core/Cp1250.h"
#include "core/ForeignFormats.h"
#include "support/TempFiles.h"

namespace {

struct TPageView {
  std::string name, text;
  bool operator==(const TPageView&) const = default;
};
struct TGroupView {
  std::string name, text;
  std::vector<TPageView> pages;
  bool operator==(const TGroupView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TGroupView& g) {
  out << "{" << testing::PrintToString(g.name) << ", " << testing::PrintToString(g.text) << ", [";
  for (const TPageView& p : g.pages)
    out << "(" << testing::PrintToString(p.name) << ", " << testing::PrintToString(p.text) << ")";
  return out << "]}";
}

class ForeignFormats : public ::testing::Test {
 protected:
  // Reads `bytes` saved under `name`; returns the error text or "".
  std::string Load(const char* name, const std::string& bytes) {
    WriteBytes(Dir.Path(name), bytes);
    Document.SetFileName(Dir.Path(name));
    try {
      Document.LoadDocument();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  std::string Save(const char* name) {
    Document.SetFileName(Dir.Path(name));
    Document.SaveDocument();
    return ReadBytes(Dir.Path(name));
  }
  std::vector<TGroupView> Content() const {
    std::vector<TGroupView> groups;
    for (std::int32_t g = 0; g < Document.Groups().Count(); ++g) {
      const TZBDGroup& group = *Document.Groups().Items(g);
      TGroupView view{group.Name(), group.Text(), {}};
      for (std::int32_t p = 0; p < group.Pages().Count(); ++p)
        view.pages.push_back({group.Pages().Items(p)->Name(), group.Pages().Items(p)->Text()});
      groups.push_back(view);
    }
    return groups;
  }
  void Fill(const std::vector<TGroupView>& groups) {
    Document.Groups().Clear();
    for (const TGroupView& view : groups) {
      auto group = std::make_unique<TZBDGroup>();
      group->SetName(view.name);
      group->SetText(view.text);
      group->SetTag(4);
      group->SetSelStart(1);
      for (const TPageView& p : view.pages) {
        auto page = std::make_unique<TZBDPage>();
        page->SetName(p.name);
        page->SetText(p.text);
        page->SetSelLength(2);
        group->Pages().Add(std::move(page));
      }
      Document.Groups().Add(std::move(group));
    }
  }
  void ExpectFirstGroupActive() {
    EXPECT_EQ(Document.ActiveGroup(), 0);
    EXPECT_EQ(Document.ActivePage(), -1);
  }
  std::string FormatMessage(const char* name) {
    return "Soubor \"" + Dir.Path(name) + "\" má chybný formát nebo je poškozen.";
  }

  TTempDir Dir;
  TAppDocument Document;
};

// ---- Plain text ----

TEST_F(ForeignFormats, TextFileWithGroupAndPageTitles) {
  ASSERT_EQ(Load("n.txt",
                 "N\xE1kup\r\n=====\r\nchleba\r\nml\xE9ko\r\n\r\nPr\xE1"
                 "ce\r\n-----\r\nvolat\r\n"),
            "");
  const std::vector<TGroupView> expected = {{"N\xE1kup",
                                             "chleba\r\nml\xE9ko\r\n",
                                             {{"Pr\xE1"
                                               "ce",
                                               "volat\r\n"}}}};
  EXPECT_EQ(Content(), expected);
  EXPECT_TRUE(Document.Groups().Items(0)->Expanded());
  ExpectFirstGroupActive();
}

TEST_F(ForeignFormats, TextFileCases) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<TGroupView> expected;
  };
  const Case cases[] = {
      {"no titles: one group named after the file",
       "first\r\nsecond",
       {{"poznamky.txt", "first\r\nsecond\r\n", {}}}},
      {"a page title first: the page goes into a group named after the file",
       "Page\r\n----\r\nbody\r\n",
       {{"poznamky.txt", "\r\n", {{"Page", "body\r\n"}}}}},
      {"text before the first group title",
       "intro\r\nGroup\r\n=====\r\n",
       {{"poznamky.txt", "intro\r\n", {}}, {"Group", "\r\n", {}}}},
      {"underlines one too short and one too long are text",
       "Title\r\n====\r\nTitle\r\n======\r\n",
       {{"poznamky.txt", "Title\r\n====\r\nTitle\r\n======\r\n", {}}}},
      {"lone CR and lone LF end lines too",
       "G\r=\nt1\n\nt2\r\r\n\n",
       {{"G", "t1\r\n\r\nt2\r\n", {}}}},
      {"a title line of equals signs", "===\r\n===\r\ntext", {{"===", "text\r\n", {}}}},
      {"trailing blank lines collapse to one break", "G\r\n=\r\n\r\n\r\n\r\n", {{"G", "\r\n", {}}}},
      {"an empty file gives nothing", "", {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load("poznamky.txt", c.bytes), "") << c.what;
    EXPECT_EQ(Content(), c.expected) << c.what;
    EXPECT_EQ(Document.ActiveGroup(), c.expected.empty() ? -1 : 0) << c.what;
    EXPECT_EQ(Document.ActivePage(), -1) << c.what;
  }
}

// Text written elsewhere in UTF-8 arrives in the document's code page; code page 1250 text and
// plain ASCII are read as they are.
TEST_F(ForeignFormats, TextFileInUtf8IsReadIntoTheDocumentsCodePage) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string groupName, groupText;
  };
  const Case cases[] = {
      {"UTF-8 with accents; the underline counts characters",
       "Pozn\xC3\xA1mky\r\n========\r\n\xC4\215ervenec\r\n", "Pozn\xE1mky", "\350ervenec\r\n"},
      {"a byte-order mark before plain ASCII", "\xEF\xBB\xBFG\r\n=\r\ntext\r\n", "G", "text\r\n"},
      {"a character the code page lacks becomes a question mark", "G\r\n=\r\na \xE2\x86\x92 b\r\n",
       "G", "a ? b\r\n"},
      {"code page 1250 with accents stays", "Pozn\xE1mky\r\n========\r\n\350ervenec\r\n",
       "Pozn\xE1mky", "\350ervenec\r\n"},
      {"code page 1250 that happens to look like a UTF-8 start stays", "G\r\n=\r\n\xC3 \xA1\r\n",
       "G", "\xC3 \xA1\r\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load("cizi.txt", c.bytes), "") << c.what;
    ASSERT_EQ(Document.Groups().Count(), 1) << c.what;
    EXPECT_EQ(Document.Groups().Items(0)->Name(), c.groupName) << c.what;
    EXPECT_EQ(Document.Groups().Items(0)->Text(), c.groupText) << c.what;
  }
}

TEST(Utf8, WellFormedOnly) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("a\xC3\xA1\xE2\x86\x92\xF0\x9F\x98\x80\xEF\xBF\xBD"));
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\341a"})
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
}

TEST_F(ForeignFormats, TheGroupNamedAfterTheFileTakesTheNameInTheDocumentsEncoding) {
  ASSERT_EQ(Load("pozn\u00E1mky \u010Dervenec.txt", "text"), "");
  ASSERT_EQ(Document.Groups().Count(), 1);
  EXPECT_EQ(Document.Groups().Items(0)->Name(), "pozn\xE1mky \xE8" "ervenec.txt");
}

TEST_F(ForeignFormats, TextWriterLayout) {
  Fill({{"G", "a\r\nb", {{"P1", ""}}}});
  EXPECT_EQ(Save("w.txt"), "G\r\n=\r\na\r\nb\r\n\r\nP1\r\n--\r\n\r\n\r\n");
}

TEST_F(ForeignFormats, TextRoundTripKeepsNamesAndTexts) {
  Fill({{"Skupina 1", "text\r\n", {{"Strana 1", "a\r\nb"}, {"Strana 2", ""}}},
        {"Skupina 2", "", {}},
        {"Skupina 3", "x", {{"Strana 3", "y\r\n\r\n"}}}});
  Save("r.txt");
  ASSERT_EQ(Load("r.txt", ReadBytes(Dir.Path("r.txt"))), "");
  const std::vector<TGroupView> expected = {
      {"Skupina 1", "text\r\n", {{"Strana 1", "a\r\nb\r\n"}, {"Strana 2", "\r\n"}}},
      {"Skupina 2", "\r\n", {}},
      {"Skupina 3", "x\r\n", {{"Strana 3", "y\r\n"}}}};
  EXPECT_EQ(Content(), expected);
  for (std::int32_t g = 0; g < Document.Groups().Count(); ++g) {
    const TZBDGroup& group = *Document.Groups().Items(g);
    EXPECT_TRUE(group.Expanded());
    EXPECT_EQ(group.Tag(), 0);
    EXPECT_EQ(group.SelStart(), 0);
    for (std::int32_t p = 0; p < group.Pages().Count(); ++p)
      EXPECT_EQ(group.Pages().Items(p)->SelLength(), 0);
  }
  ExpectFirstGroupActive();
}

TEST_F(ForeignFormats, TextRoundTripsThatChangeTheTree) {
  // A page without a name has no underline to be found by: it joins the text before it. A page
  // text with an underlined line becomes a group of its own.
  Fill({{"G", "g", {{"", "lost title"}, {"P", "Head\r\n====\r\nrest"}}}});
  Save("t.txt");
  ASSERT_EQ(Load("t.txt", ReadBytes(Dir.Path("t.txt"))), "");
  const std::vector<TGroupView> expected = {
      {"G", "g\r\n\r\n\r\n\r\nlost title\r\n", {{"P", "\r\n"}}}, {"Head", "rest\r\n", {}}};
  EXPECT_EQ(Content(), expected);
}

TEST_F(ForeignFormats, TextFileErrors) {
  Document.SetFileName(Dir.Path("missing.txt"));
  try {
    Document.LoadDocument();
    ADD_FAILURE() << "a missing file loaded";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + Dir.Path("missing.txt"));
  }
  Document.SetFileName(Dir.Path("no-folder/out.txt"));
  try {
    Document.SaveDocument();
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + Dir.Path("no-folder/out.txt"));
  }
}

TEST(Underlines, NeedTheTitlesLength) {
  const std::vector<std::string> lines = {"Title", "=====", "-----", "", "", "ab", "==", "-", "x"};
  struct Case {
    std::int32_t i;
    bool group, page;
  };
  const Case cases[] = {{0, false, false}, {1, true, false},  {2, false, true},  {3, false, false},
                        {4, false, false}, {6, true, false},  {7, false, false}, {8, false, false},
                        {9, false, false}, {-1, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsGroupUnderline(lines, c.i), c.group) << c.i;
    EXPECT_EQ(IsPageUnderline(lines, c.i), c.page) << c.i;
  }
}

// ---- The earlier program's files ----

std::string Item(const std::string& name, const std::string& text) {
  return Le32(static_cast<std::int32_t>(name.size())) + name +
         Le32(static_cast<std::int32_t>(text.size())) + text;
}

TEST_F(ForeignFormats, CvdWriterLayout) {
  Fill({{"A", "ta", {{"p", "tp"}}}, {"B", "", {{"q", ""}}}});
  EXPECT_EQ(ItemCount(Document), 4);
  EXPECT_EQ(Save("w.cvd"), "KVSL0104" + Le32(4) + Item("A", "ta") + Item("  p", "tp") +
                               Item("B", "") + Item("  q", "") + Le32(0));
}

TEST_F(ForeignFormats, CvdReading) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<TGroupView> expected;
  };
  const Case cases[] = {
      {"groups and pages",
       "KVSL0104" + Le32(3) + Item("G", "t") + Item("  p", "x") + Item("H", ""),
       {{"G", "t", {{"p", "x"}}}, {"H", "", {}}}},
      {"the older magic", "KVFF0104" + Le32(1) + Item("G", ""), {{"G", "", {}}}},
      {"any leading blanks of a page go",
       "KVSL0104" + Le32(2) + Item("G", "") + Item(" \t  p q", ""),
       {{"G", "", {{"p q", ""}}}}},
      {"a page before any group is dropped",
       "KVSL0104" + Le32(2) + Item(" p", "") + Item("G", ""),
       {{"G", "", {}}}},
      {"an empty name is a group",
       "KVSL0104" + Le32(2) + Item("", "t") + Item(" p", ""),
       {{"", "t", {{"p", ""}}}}},
      {"nothing after the items is read",
       "KVSL0104" + Le32(1) + Item("G", "") + "junk",
       {{"G", "", {}}}},
      {"no items", "KVSL0104" + Le32(0) + Le32(0), {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load("c.cvd", c.bytes), "") << c.what;
    EXPECT_EQ(Content(), c.expected) << c.what;
    EXPECT_EQ(Document.ActiveGroup(), c.expected.empty() ? -1 : 0) << c.what;
    for (std::int32_t g = 0; g < Document.Groups().Count(); ++g)
      EXPECT_TRUE(Document.Groups().Items(g)->Expanded()) << c.what;
  }
}

TEST_F(ForeignFormats, CvdRoundTripLosesLeadingBlanksOfPagesAndGroups) {
  Fill({{"G", "text", {{"  indented", "a"}, {"plain", ""}}}, {" spaced group", "b", {}}});
  Save("r.cvd");
  ASSERT_EQ(Load("r.cvd", ReadBytes(Dir.Path("r.cvd"))), "");
  const std::vector<TGroupView> expected = {
      {"G", "text", {{"indented", "a"}, {"plain", ""}, {"spaced group", "b"}}}};
  EXPECT_EQ(Content(), expected);
}

TEST_F(ForeignFormats, CvdErrors) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"native magic", "KVFF0106" + Le32(0), FormatMessage("e.cvd")},
      {"short", "KVSL", "Read beyond end of file"},
      {"negative length", "KVSL0104" + Le32(1) + Le32(-2), FormatMessage("e.cvd")},
      {"length beyond the file", "KVSL0104" + Le32(1) + Le32(1 << 30) + "abc",
       "Read beyond end of file"},
  };
  for (const Case& c : cases) EXPECT_EQ(Load("e.cvd", c.bytes), c.message) << c.what;

  // A file that ends early keeps the items read before it.
  EXPECT_EQ(Load("e.cvd", "KVSL0104" + Le32(3) + Item("G", "t") + Item("  p", "x") + Le32(5) + "H"),
            "Read beyond end of file");
  const std::vector<TGroupView> kept = {{"G", "t", {{"p", "x"}}}};
  EXPECT_EQ(Content(), kept);
  EXPECT_EQ(Document.ActiveGroup(), -1);
}

}  // namespace
