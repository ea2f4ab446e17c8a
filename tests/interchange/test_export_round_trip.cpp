// Every notebook of the table goes out as Markdown and comes back exactly, and goes out as HTML
// that an XML parser reads without a complaint and that shows every name and text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "Notebooks.h"
#include "interchange/HtmlExport.h"
#include "interchange/Import.h"
#include "interchange/InterchangeText.h"
#include "interchange/MarkdownExport.h"
#include "support/TempFiles.h"
#include "support/Unprivileged.h"
#include "support/WriteSteps.h"

namespace fs = std::filesystem;

namespace {

struct TCase {
  const char* Label;
  TNotebookOutline Notebook;
};

std::string AllBytes() {
  // Every byte but the line-break codes, which come below as CR LF pairs.
  std::string s;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') s += static_cast<char>(b);
  return s + "\r\n";
}

std::string PrintableBytes() {
  std::string s;
  for (int b = 0x20; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      {"empty", {}},
      {"one empty group", {{"", "", {}}}},
      {"czech",
       {{Cz("Příliš žluťoučký kůň"), Cz("úpěl ďábelské ódy\r\nŠŤŽ ščř"),
         {{Cz("Večeře"), Cz("Knedlíky, zelí.\r\n")}, {Cz("Úkoly"), Cz("• nakoupit\r\n• uklidit")}},
         2}}},
      {"reserved characters in names",
       {{"a/b\\c:d*e?f\"g<h>i|j",
         "",
         {{"/ \\ : * ? \" < > |", "x"}, {"..", "y"}, {".", "z"}, {"CON", "reserved on Windows"},
          {"trailing dots...", "1"}, {"  blanks around  ", "2"}, {"tab\there", "3"}}}}},
      {"names equal but for case",
       {{Cz("Poznámky"), "", {{"Notes", "1"}, {"NOTES", "2"}, {"notes", "3"}}},
        {Cz("POZNÁMKY"), "", {{"Readme", "a README of its own"}, {"README", "b"}}},
        {Cz("poznámky"), "", {}}}},
      {"300-character names",
       {{std::string(300, 'g'), "t",
         {{std::string(300, 'p'), "1"}, {Cz(std::string(150, 'x') + std::string("ěščřžýáíé")) + std::string(141, 'y'), "2"}}}}},
      {"empty pages",
       {{"G", "", {{"", ""}, {"", ""}, {"only a name", ""}}}, {"", "text of a nameless group", {}}}},
      {"CR LF inside texts",
       {{"G", "\r\nleading\r\n\r\nand trailing\r\n\r\n",
         {{"P", "a\r\nb\r\n"}, {"Q", "\r\n"}, {"R", "\r\n\r\n\r\nthree"}}}}},
      {"lone CRs before line breaks",
       {{"G\r\r\nx\r", "a\r\r\nb\r\n\r",
         {{"P\r", "\r\r\r\n\rx\r\n"}, {"Q", "x\r"}, {"R", "line\r\r\nline\r\r\n"}}}}},
      {"HTML and Markdown special characters",
       {{"<b>&amp;\"'</b>", "<script>alert('x')</script> & \"quotes\"",
         {{"# not a heading", "# not a heading either\r\n*not emphasis* [not](a link)"},
          {"[x](y) `code` \\ <!-- c -->", "<!-- a comment -->\r\n> quote\r\n    indented"},
          {"&#32; &amp; *", "- item\r\n1. item\r\n---"}}}}},
      {"every byte code page 1250 holds",
       {{PrintableBytes(), AllBytes(), {{PrintableBytes(), AllBytes()}, {"NUL", std::string("a\0b", 3)}}}}},
  };
  return cases;
}

class ExportRoundTrip : public testing::TestWithParam<std::size_t> {
 protected:
  const TCase& Case() const { return Cases()[GetParam()]; }
  TTempDir Temp;
};

std::string CaseName(const testing::TestParamInfo<std::size_t>& info) {
  std::string name = Cases()[info.param].Label;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// What a file name must be to be taken by every common file system.
void ExpectPortableName(const std::string& name) {
  SCOPED_TRACE(name);
  EXPECT_TRUE(IsValidUtf8(name));
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ(name.find_first_of("/\\:*?\"<>|"), std::string::npos);
  for (unsigned char c : name) EXPECT_GE(c, 0x20);
  ASSERT_FALSE(name.empty());
  EXPECT_NE(name.back(), '.');
  EXPECT_NE(name.back(), ' ');
  EXPECT_NE(name.front(), ' ');
}

void ExpectPortableTree(const fs::path& folder) {
  std::set<std::string> folded;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    ExpectPortableName(name);
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(lower).second) << "collides with another name but for case: " << name;
    if (entry.is_directory()) {
      ExpectPortableTree(entry.path());
    } else {
      const std::string bytes = ReadBytes(entry.path().string());
      EXPECT_TRUE(IsValidUtf8(bytes)) << entry.path();
    }
  }
}

TEST_P(ExportRoundTrip, MarkdownComesBackExactly) {
  TAppDocument document;
  Fill(document, Case().Notebook);
  const std::string folder = Temp.Path("export");
  ExportMarkdown(document, folder, "Notebook");
  ExpectPortableTree(folder);

  TAppDocument back;
  const TImportReport report = ImportNotebook(folder, back);
  EXPECT_EQ(Describe(back), Case().Notebook);
  EXPECT_EQ(report.LostCharacters, 0);
  EXPECT_EQ(report.Summary(), "");
}

// A tool that turns every LF of the files into CR LF (git does on Windows) changes nothing of the
// notebook that comes back.
TEST_P(ExportRoundTrip, MarkdownTurnedToCrLfComesBackExactly) {
  TAppDocument document;
  Fill(document, Case().Notebook);
  const std::string folder = Temp.Path("export");
  ExportMarkdown(document, folder, "Notebook");
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string crLf;
    for (char c : ReadBytes(entry.path().string())) {
      if (c == '\n') crLf += '\r';
      crLf += c;
    }
    WriteBytes(entry.path().string(), crLf);
  }

  TAppDocument back;
  const TImportReport report = ImportNotebook(folder, back);
  EXPECT_EQ(Describe(back), Case().Notebook);
  EXPECT_EQ(report.Summary(), "");
}

TEST_P(ExportRoundTrip, MarkdownFilesHoldTheTextsAsTheyAreInUtf8WithLf) {
  TAppDocument document;
  Fill(document, Case().Notebook);
  const std::string folder = Temp.Path("export");
  ExportMarkdown(document, folder, "Notebook");
  // The index lists the files in the order of the notebook; each holds its text unchanged.
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename() != "index.md" &&
        entry.path().filename() != "README.md")
      files.push_back(fs::relative(entry.path(), folder).string());
  std::sort(files.begin(), files.end());
  std::vector<std::string> expected;
  for (const TGroupOutline& g : Case().Notebook)
    for (const TPageOutline& p : g.Pages) expected.push_back(ModelToUtf8Lf(p.Text));
  ASSERT_EQ(files.size(), expected.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    EXPECT_EQ(ReadBytes((fs::path(folder) / files[i]).string()), expected[i]) << files[i];
}

// The files hold one LF for each CR LF of the document; a CR or LF on its own is kept as it is.
TEST(MarkdownExport, OnlyCrLfPairsBecomeLf) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\r\nb\r\n", "a\nb\n"},   {"\r\n\r\n", "\n\n"},       {"\r\r\n", "\r\n"},
      {"a\rb\nc\n\r", "a\rb\nc\n\r"}, {"x\r", "x\r"},              {Cz("č\r\nž"), "č\nž"},
      {"a\r\nb\r", "a\nb\r"},      {"\r\n\r", "\n\r"},          {"\r\r\r\n\rx\r\n", "\r\r\n\rx\n"},
      {Cz("dlouhý řádek\r\n\r\nkrátký\r\n"), "dlouhý řádek\n\nkrátký\n"},
  };
  std::string reused = "longer than every case, so a shorter result must be cut";
  for (const auto& [model, file] : cases) {
    EXPECT_EQ(ModelToUtf8Lf(model), file);
    AssignModelAsUtf8Lf(reused, model);
    EXPECT_EQ(reused, file);
  }
}

// The page parsed as XML: the names in the headings and the table of contents, the texts in their
// blocks, every anchor of the contents present.
struct TParsedHtml {
  std::string Title;
  std::vector<std::string> Headings;  // h2 and h3, in order
  std::vector<std::string> Texts;     // the text blocks, in order
  std::vector<std::string> Contents;  // the entries of the table of contents
  std::set<std::string> Ids;
  std::vector<std::string> Targets;   // href="#…" of the contents
  std::vector<std::string> Links;     // other href
  std::vector<std::string> HeadingStyles;
  QString Error;
};

TParsedHtml ParseHtml(const std::string& path) {
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  TParsedHtml parsed;
  std::vector<QString> stack;
  QString text;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QString name = xml.name().toString();
      const QString id = xml.attributes().value("id").toString();
      if (!id.isEmpty()) parsed.Ids.insert(id.toStdString());
      if (name == "a") {
        const QString href = xml.attributes().value("href").toString();
        if (href.startsWith('#'))
          parsed.Targets.push_back(href.mid(1).toStdString());
        else
          parsed.Links.push_back(href.toStdString());
      }
      if (name == "h2" && xml.attributes().hasAttribute("style"))
        parsed.HeadingStyles.push_back(xml.attributes().value("style").toString().toStdString());
      stack.push_back(name);
      if (name == "div" || name == "h2" || name == "h3" || name == "title" || name == "li")
        text.clear();
    } else if (xml.isCharacters()) {
      text += xml.text();
    } else if (xml.isEndElement()) {
      const QString name = stack.back();
      stack.pop_back();
      const bool inNav = std::find(stack.begin(), stack.end(), "nav") != stack.end();
      if (name == "title") parsed.Title = text.toStdString();
      if ((name == "h2" || name == "h3") && !inNav) parsed.Headings.push_back(text.toStdString());
      if (name == "div") parsed.Texts.push_back(text.toStdString());
      if (name == "a" && inNav) parsed.Contents.push_back(text.toStdString());
    }
  }
  parsed.Error = xml.hasError() ? xml.errorString() + " at line " + QString::number(xml.lineNumber())
                                : QString();
  return parsed;
}

// What a reader of the page sees of a document text: control codes no page may hold are shown as
// U+FFFD, every line break is one.
std::string Shown(const std::string& cp1250) {
  std::string utf8 = ModelToUtf8Lf(cp1250);
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c == '\r') {
      out += '\n';
    } else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      out += "\xEF\xBF\xBD";
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TEST_P(ExportRoundTrip, HtmlIsWellFormedAndShowsEverything) {
  TAppDocument document;
  Fill(document, Case().Notebook);
  const std::string path = Temp.Path("notes.html");
  ExportHtml(document, path, "Moje <poznámky> & \"věci\"");
  const TParsedHtml html = ParseHtml(path);
  ASSERT_TRUE(html.Error.isEmpty()) << html.Error.toStdString();
  EXPECT_EQ(html.Title, "Moje <poznámky> & \"věci\"");

  std::vector<std::string> headings, texts;
  for (const TGroupOutline& g : Case().Notebook) {
    headings.push_back(Shown(g.Name));
    if (!g.Text.empty()) texts.push_back(Shown(g.Text));
    for (const TPageOutline& p : g.Pages) {
      headings.push_back(Shown(p.Name));
      if (!p.Text.empty()) texts.push_back(Shown(p.Text));
    }
  }
  EXPECT_EQ(html.Headings, headings);
  EXPECT_EQ(html.Contents, headings);
  EXPECT_EQ(html.Texts, texts);
  ASSERT_EQ(html.Targets.size(), headings.size());
  for (const std::string& target : html.Targets) EXPECT_TRUE(html.Ids.count(target)) << target;
  // One self-contained file: nothing is loaded from elsewhere.
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes.find("<script"), std::string::npos);
  EXPECT_EQ(bytes.find(" src="), std::string::npos);
  EXPECT_TRUE(IsValidUtf8(bytes));
}

INSTANTIATE_TEST_SUITE_P(Notebooks, ExportRoundTrip, testing::Range<std::size_t>(0, Cases().size()),
                         CaseName);

TEST(HtmlExport, WebAddressesBecomeLinksAndGroupsKeepTheirColour) {
  TTempDir temp;
  TAppDocument document;
  Fill(document, {{"red", "see http://example.cz/a?b=1&c=2, or www.vantorel.cz.", {}, 1},
                  {"cyan", "mail mailto:zabo@vantorel.cz; not a link: xhttp://no", {}, 5}});
  const std::string path = temp.Path("links.html");
  ExportHtml(document, path, "t");
  const TParsedHtml html = ParseHtml(path);
  ASSERT_TRUE(html.Error.isEmpty()) << html.Error.toStdString();
  EXPECT_EQ(html.Links, (std::vector<std::string>{"http://example.cz/a?b=1&c=2",
                                                  "http://www.vantorel.cz",
                                                  "mailto:zabo@vantorel.cz"}));
  EXPECT_EQ(html.Texts[0], "see http://example.cz/a?b=1&c=2, or www.vantorel.cz.");
  ASSERT_EQ(html.HeadingStyles.size(), 2u);
  EXPECT_NE(html.HeadingStyles[0], html.HeadingStyles[1]);
}

// An address is found at the start and the very end of a text, after punctuation or a line break,
// never inside a word or a dotted name; whatever needs escaping is escaped at either end too.
TEST(HtmlExport, AddressesAndEscapesWhereverTheyStand) {
  struct TLinkCase {
    std::string Text;
    std::vector<std::string> Links;
  };
  const std::vector<TLinkCase> cases = {
      {"www.a.cz", {"http://www.a.cz"}},
      {"see http://a.cz/x", {"http://a.cz/x"}},
      {"ftp.a.cz is first", {"ftp://ftp.a.cz"}},
      {"(HTTPS://A.CZ), [www.b.cz];", {"HTTPS://A.CZ", "http://www.b.cz"}},
      {"line\r\nmailto:a@b.cz\r\n", {"mailto:a@b.cz"}},
      {"1www.a.cz x.www.b.cz xwww.c.cz _www.d.cz", {"http://www.d.cz"}},
      // A letter outside ASCII is not a letter of an address's first word, in any locale.
      {Cz("žwww.a.cz"), {"http://www.a.cz"}},
      {"http:// www. mailto: at the end: h", {}},
      {"a text ending in <&>\"'", {}},
      {"a C1 control at the end \x81", {}},
      {"\x81", {}},
      {"\x01 at the start", {}},
  };
  TTempDir temp;
  for (const TLinkCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TAppDocument document;
    Fill(document, {{"G", c.Text, {}}});
    const std::string path = temp.Path("links.html");
    ExportHtml(document, path, "t");
    const TParsedHtml html = ParseHtml(path);
    ASSERT_TRUE(html.Error.isEmpty()) << html.Error.toStdString();
    EXPECT_EQ(html.Links, c.Links);
    EXPECT_EQ(html.Texts, std::vector<std::string>{Shown(c.Text)});
  }
}

// Python's own HTML parser (the one browsers' rules follow most closely among what a fresh
// machine has) finds every tag it opens closed again.
TEST(HtmlExport, PythonsHtmlParserSeesBalancedTags) {
  if (std::system("python3 -c 'import html.parser' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3 is not installed";
  TTempDir temp;
  TAppDocument document;
  Fill(document, Cases().back().Notebook);
  Fill(document, Cases()[8].Notebook);
  const std::string path = temp.Path("check.html");
  ExportHtml(document, path, "t");
  const std::string script = temp.Path("check.py");
  WriteBytes(script,
             "import sys\nfrom html.parser import HTMLParser\n"
             "VOID = {'meta', 'br', 'hr', 'img', 'link'}\n"
             "class P(HTMLParser):\n"
             "    def __init__(self):\n"
             "        super().__init__(convert_charrefs=True); self.stack = []; self.bad = []\n"
             "    def handle_starttag(self, tag, attrs):\n"
             "        if tag not in VOID: self.stack.append(tag)\n"
             "    def handle_startendtag(self, tag, attrs): pass\n"
             "    def handle_endtag(self, tag):\n"
             "        if not self.stack or self.stack.pop() != tag: self.bad.append(tag)\n"
             "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()\n"
             "sys.exit(1 if p.bad or p.stack else 0)\n");
  EXPECT_EQ(std::system(("python3 " + script + " " + path).c_str()), 0);
}

// A page written over a file treats it as saving a notebook does: the file keeps its permissions,
// a link keeps pointing where it did, a write-protected file is not replaced, and a failed write
// leaves the earlier page as it was with nothing beside it.
TEST(HtmlExport, ReplacesAFileAsSavingANotebookDoes) {
  TTempDir temp;
  TAppDocument document;
  Fill(document, {{"G", "new", {}}});
  const std::string page = temp.Path("notes.html");
  auto mode = [](const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
  };

  WriteBytes(page, "old");
  ::chmod(page.c_str(), 0640);
  ExportHtml(document, page, "t");
  EXPECT_NE(ReadBytes(page).find(">new<"), std::string::npos);
  EXPECT_EQ(mode(page) & 07777, 0640u);

  const std::string link = temp.Path("link.html");
  fs::create_symlink("notes.html", link);
  WriteBytes(page, "old");
  ExportHtml(document, link, "t");
  EXPECT_TRUE(S_ISLNK(mode(link)));
  EXPECT_NE(ReadBytes(page).find(">new<"), std::string::npos);

  WriteBytes(page, "old");
  ::chmod(page.c_str(), 0444);
  {
    TUnprivileged unprivileged;
    EXPECT_THROW(ExportHtml(document, page, "t"), EInterchangeError);
  }
  EXPECT_EQ(ReadBytes(page), "old");
  ::chmod(page.c_str(), 0640);

  try {
    TFailingStep failing(TWriteStep::Write, ENOSPC);
    ExportHtml(document, page, "t");
    ADD_FAILURE() << "the page was written";
  } catch (const EInterchangeError& e) {
    EXPECT_EQ(std::string(e.what()), "Soubor " + page + " nelze zapsat: Disk full");
  }
  EXPECT_EQ(ReadBytes(page), "old");
  EXPECT_EQ(temp.Names(), (std::set<std::string>{"notes.html", "link.html"}));
}

TEST(MarkdownExport, ReplacesAnEarlierExportButNoOtherFolder) {
  TTempDir temp;
  TAppDocument first, second;
  Fill(first, {{"A", "", {{"1", "one"}, {"2", "two"}}}});
  Fill(second, {{"B", "", {{"3", "three"}}}});
  const std::string folder = temp.Path("out");
  ExportMarkdown(first, folder, "n");
  ExportMarkdown(second, folder, "n");
  TAppDocument back;
  ImportNotebook(folder, back);
  EXPECT_EQ(Describe(back), (TNotebookOutline{{"B", "", {{"3", "three"}}}}));
  // Only the new export is left: no file of the old one, no temporary folder beside it.
  EXPECT_EQ(temp.Names(), (std::set<std::string>{"out"}));
  EXPECT_FALSE(fs::exists(fs::path(folder) / "01-A"));

  const std::string other = temp.Path("mine");
  fs::create_directory(other);
  WriteBytes(other + "/keep.txt", "mine");
  EXPECT_THROW(ExportMarkdown(second, other, "n"), EInterchangeError);
  EXPECT_EQ(ReadBytes(other + "/keep.txt"), "mine");
  EXPECT_THROW(ExportMarkdown(second, other + "/keep.txt", "n"), EInterchangeError);

  // An export that fails on the way leaves the earlier one whole.
  {
    TFailingStep failing(TWriteStep::Write, ENOSPC);
    EXPECT_THROW(ExportMarkdown(first, folder, "n"), EInterchangeError);
  }
  TAppDocument still;
  ImportNotebook(folder, still);
  EXPECT_EQ(Describe(still), (TNotebookOutline{{"B", "", {{"3", "three"}}}}));
  EXPECT_EQ(temp.Names(), (std::set<std::string>{"out", "mine"}));
}

TEST(MarkdownExport, FileNamesAreMadeSafe) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"  name. . ", "name"},
      {"...", ""},
      {"tab\tand\x01", "tab_and_"},
      {Cz("Žluťoučký"), "Žluťoučký"},
      {std::string(300, 'x'), std::string(MaxNameBytes, 'x')},
      // Cut short at a character, never inside one.
      {std::string(99, 'x') + Cz("ž"), std::string(99, 'x')},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(SafeFileName(name), safe) << name;
}
}  // namespace
