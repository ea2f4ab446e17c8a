// Folders of notes and CherryTree documents (fixtures written here from the format's
// documentation), and sources that are damaged, hostile or simply too big.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <filesystem>

#include "Notebooks.h"
#include "interchange/Import.h"
#include "interchange/InterchangeText.h"
#include "interchange/SourceFiles.h"
#include "support/TempFiles.h"
#include "support/Unprivileged.h"

namespace fs = std::filesystem;

namespace {

// Puts every note on a line of its own so that one find() searches all notes of a report at once.
// An empty list gives an empty string, in which every find() fails.
std::string Joined(const std::vector<std::string>& notes) {
  std::string all;
  for (const std::string& note : notes) all += note + "\n";
  return all;
}

// ---- Folders ----

TEST(FolderImport, SubfoldersAreGroupsAndFilesPages) {
  TTempDir temp;
  // The root folder's own files make up the first group, named after the folder itself, which is
  // why the outline opens with "Poznámky".
  const fs::path root = temp.Root() / "Poznámky";
  fs::create_directories(root / "Práce" / "Projekt" / "Starý");
  // A folder whose name begins with a dot is not taken: the expected outline has no group for
  // .git, and x.md inside it appears nowhere.
  fs::create_directories(root / ".git");
  // An empty subfolder still gives a group, with no text and no pages.
  fs::create_directories(root / "Prázdná");
  // The heading gives the page title with its emphasis marks dropped. The heading line leaves the
  // page text, and LF line ends come out as CRLF.
  WriteBytes((root / "volný.md").string(), "# Nadpis s *důrazem*\n\nText pod nadpisem.\n");
  // A README.md gives the text of its folder's group rather than a page of its own.
  WriteBytes((root / "README.md").string(), "O celé složce");
  WriteBytes((root / "Práce" / "README.md").string(), "Úvod skupiny\n");
  // A title underlined in the other heading form, and a text in code page 1250.
  WriteBytes((root / "Práce" / "a.md").string(), "Porada\n======\nzápis\r\ndruhý řádek");
  // In a .txt file a leading "# " is plain text, not a title, so the page is named after the file,
  // "b".
  WriteBytes((root / "Práce" / "b.txt").string(), Cz("# není nadpis\nŽluťoučký kůň"));
  // A file that is neither .md nor .txt gives no page, and the empty summary below shows it is
  // left out without a note.
  WriteBytes((root / "Práce" / "obrázek.png").string(), "\x89PNG");
  // The extension is matched regardless of case. Projekt holds only a folder, yet it still gives
  // the empty group "Práce / Projekt", since nested groups are named by their path joined with " /
  // ".
  WriteBytes((root / "Práce" / "Projekt" / "Starý" / "c.MD").string(), "bez nadpisu");
  WriteBytes((root / ".git" / "x.md").string(), "hidden");

  TAppDocument document;
  const TImportReport report = ImportNotebook(root.string(), document);
  // The expected order takes the folder tree depth first, with siblings in name order, and pages
  // in file-name order: a.md ("Porada") comes before b.txt.
  EXPECT_EQ(Describe(document),
            (TNotebookOutline{
                {Cz("Poznámky"), Cz("O celé složce"), {{Cz("Nadpis s důrazem"), "Text pod nadpisem.\r\n"}}},
                {Cz("Práce"), Cz("Úvod skupiny\r\n"),
                 {{"Porada", Cz("zápis\r\ndruhý řádek")}, {"b", Cz("# není nadpis\r\nŽluťoučký kůň")}}},
                {Cz("Práce / Projekt"), "", {}},
                {Cz("Práce / Projekt / Starý"), "", {{"c", "bez nadpisu"}}},
                {Cz("Prázdná"), "", {}},
            }));
  EXPECT_EQ(report.Summary(), "");
  // Import makes the first group the active one.
  EXPECT_EQ(document.ActiveGroup(), 0);
}

TEST(FolderImport, WhatCodePage1250CannotHoldBecomesAQuestionMarkCountedAndSaid) {
  struct TCase {
    const char* Label;
    std::string Folder;  // a group of the folder "in"
    std::string File;    // a page of that group
    std::string Bytes;
    TNotebookOutline Expected;
    std::int64_t Lost;
  };
  // Each case loses three characters. In the first, the title "€ ✓" keeps the euro sign and loses
  // the check mark (1), and the text loses the emoji and the omega (2). In the second, the bytes
  // 0xFF and 0xFE of the folder name (2) become "?", and so does 0xC3 of the file name (1), which
  // starts a UTF-8 sequence that "(" does not continue.
  const std::vector<TCase> cases = {
      // The euro sign is in the code page; the check mark, the emoji and the Greek letter are not.
      {"characters", "g", "€ ✓.md", "😀 a Ω, € zůstává",
       {{"g", "", {{Cz("€ ?"), Cz("? a ?, € zůstává")}}}}, 3},
      {"bytes that are not UTF-8 in names", "sk\xff\xfe", "\xc3(.md", "x",
       {{"sk??", "", {{"?(", "x"}}}}, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TTempDir temp;
    // The case's folder sits under "in", which is what gets imported. Since "in" holds no file
    // itself, the expected outline has only the one group.
    const fs::path folder = temp.Root() / "in" / c.Folder;
    fs::create_directories(folder);
    WriteBytes((folder / c.File).string(), c.Bytes);
    TAppDocument document;
    const TImportReport report = ImportNotebook(temp.Path("in"), document);
    EXPECT_EQ(Describe(document), c.Expected);
    EXPECT_EQ(report.LostCharacters, c.Lost);
    // The summary must give the count in parentheses after its wording, as in "(3)".
    EXPECT_NE(report.Summary().find("nahrazeny otazníkem (" + std::to_string(c.Lost) + ")"),
              std::string::npos)
        << report.Summary();
  }
}

TEST(FolderImport, LinksLoopsPipesAndUnreadableFilesAreLeftOutWithANote) {
  TTempDir temp;
  const fs::path root = temp.Root() / "in";
  fs::create_directories(root / "g");
  WriteBytes((root / "g" / "ok.md").string(), "ok");
  // Following this link would walk the same tree again without end, so it is expected to be
  // skipped with a note.
  fs::create_directory_symlink("..", root / "g" / "loop");   // a folder that contains itself
  // This link goes to a folder but is named like a note. It is not read as a file; it is skipped
  // as a folder link.
  fs::create_directory_symlink("../g", root / "g" / "again.md");
  // Two links pointing at each other resolve to no file, so reading a.md fails.
  fs::create_symlink("b.md", root / "g" / "a.md");  // a loop of file links
  fs::create_symlink("a.md", root / "g" / "b.md");
  // A named pipe would block a plain open with no writer on the other end. ASSERT is used because
  // the case cannot be set up any other way.
  ASSERT_EQ(::mkfifo((root / "g" / "pipe.md").c_str(), 0600), 0);
  WriteBytes((root / "g" / "secret.md").string(), "no");
  ::chmod((root / "g" / "secret.md").c_str(), 0);

  TAppDocument document;
  // The TUnprivileged object lives only for the import call and ends when the lambda returns,
  // before any check runs.
  const TImportReport report = [&] {
    TUnprivileged unprivileged;  // root would read the file anyway
    return ImportNotebook(root.string(), document);
  }();
  const TNotebookOutline outline = Describe(document);
  ASSERT_EQ(outline.size(), 1u);
  std::vector<std::string> titles;
  // Of all the entries in g, only ok.md may become a page.
  for (const TPageOutline& page : outline[0].Pages) titles.push_back(page.Name);
  EXPECT_EQ(titles, (std::vector<std::string>{"ok"}));
  const std::string notes = Joined(report.Notes);
  EXPECT_NE(notes.find("secret.md nelze přečíst"), std::string::npos) << notes;
  EXPECT_NE(notes.find("pipe.md nelze přečíst: není to obyčejný soubor"), std::string::npos) << notes;
  EXPECT_NE(notes.find("a.md nelze přečíst"), std::string::npos) << notes;
  EXPECT_NE(notes.find("again.md byl vynechán"), std::string::npos) << notes;
  EXPECT_NE(notes.find("loop byl vynechán"), std::string::npos) << notes;
}

TEST(FolderImport, AHundredThousandFilesAreAllTaken) {
  TTempDir temp;
  const fs::path root = temp.Root() / "in" / "many";
  fs::create_directories(root);
  constexpr int Count = 100000;
  for (int i = 0; i < Count; ++i) {
    char name[32];
    // Zero-padded to six digits so that name order and number order agree: the first page is
    // 000000 and the last 099999, with .txt dropped from each name.
    std::snprintf(name, sizeof name, "%06d.txt", i);
    std::FILE* file = std::fopen((root / name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  TAppDocument document;
  // Importing "in" rather than "many" makes many the single group, since "in" holds no file.
  const TImportReport report = ImportNotebook((temp.Root() / "in").string(), document);
  ASSERT_EQ(document.Groups().Count(), 1);
  const TZBDPages& pages = document.Groups().Items(0)->Pages();
  ASSERT_EQ(pages.Count(), Count);
  EXPECT_EQ(pages.Items(0)->Name(), "000000");
  EXPECT_EQ(pages.Items(Count - 1)->Name(), "099999");
  // Empty files become empty pages and leave nothing in the summary.
  EXPECT_EQ(report.Summary(), "");
}

TEST(FolderImport, FoldersNestedTooDeepAreLeftOut) {
  TTempDir temp;
  fs::path deep = temp.Root() / "in";
  // Forty levels of "d" are made, yet only 32 groups are expected, and a note must mention the
  // depth.
  for (int i = 0; i < 40; ++i) deep /= "d";
  fs::create_directories(deep);
  WriteBytes((deep / "bottom.md").string(), "x");
  TAppDocument document;
  const TImportReport report = ImportNotebook(temp.Path("in"), document);
  EXPECT_EQ(document.Groups().Count(), 32);
  EXPECT_NE(Joined(report.Notes).find("příliš hluboko"), std::string::npos);
}

TEST(FolderImport, AnIndexOfOursNeverLeadsOutOfItsFolder) {
  TTempDir temp;
  fs::create_directories(temp.Root() / "in");
  WriteBytes(temp.Path("secret.md"), "outside");
  // The marker comment makes this index the notebook's outline. "../" and "../secret.md" point up
  // out of "in", "/etc/hostname" is absolute, and missing.md does not exist. Each page keeps its
  // title but gets empty text, so the "outside" file one level up must never show.
  WriteBytes(temp.Path("in/index.md"),
             "<!-- Zabo: crafted -->\n\n- [G](../)\n  - [P](../secret.md)\n  - [Q](/etc/hostname)\n"
             "  - [R](missing.md)\n");
  TAppDocument document;
  const TImportReport report = ImportNotebook(temp.Path("in"), document);
  EXPECT_EQ(Describe(document), (TNotebookOutline{{"G", "", {{"P", ""}, {"Q", ""}, {"R", ""}}}}));
  const std::string notes = Joined(report.Notes);
  EXPECT_NE(notes.find("\"P\" vede mimo složku"), std::string::npos) << notes;
  EXPECT_NE(notes.find("\"Q\" vede mimo složku"), std::string::npos) << notes;
  // A missing file inside the folder gets the read-failure note, not the out-of-folder one.
  EXPECT_NE(notes.find("missing.md nelze přečíst"), std::string::npos) << notes;
}

// A file read in blocks gives its lines whole wherever the blocks end: lines that end at a block's
// end or just past it, a line longer than a block, no LF at the end, empty lines and CR kept.
TEST(SourceFiles, LinesComeWholeAcrossBlocks) {
  // Block is 65536 bytes, and the cases put line ends just before, at and just past multiples of
  // it.
  constexpr std::size_t Block = 1 << 16;
  // With its LF, Block - 1 a's fill the first block exactly, and Block a's put the LF one byte
  // past it. 3 * Block + 7 x's span four blocks. Forty thousand lines of "line\r", six bytes each
  // with the LF, make 240000 bytes whose line ends fall at shifting places in every block.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"one line without a break at the end"},
      {"", "", "a\r", ""},
      {std::string(Block - 1, 'a'), "b"},
      {std::string(Block, 'a'), "b", std::string(Block - 1, 'c')},
      {std::string(Block + 1, 'a')},
      {std::string(3 * Block + 7, 'x'), "", "y"},
      std::vector<std::string>(40000, "line\r"),
  };
  TTempDir temp;
  const std::string path = temp.Path("lines.md");
  for (const std::vector<std::string>& lines : cases) {
    // Each case is written twice, with and without the LF after the last line.
    for (bool lfAtEnd : {true, false}) {
      std::string bytes;
      for (const std::string& line : lines) bytes += line + "\n";
      if (!lfAtEnd && !bytes.empty()) bytes.pop_back();
      WriteBytes(path, bytes);
      std::vector<std::string> read;
      ForEachSourceLine(path, [&](std::string_view line) { read.emplace_back(line); });
      std::vector<std::string> expected = lines;
      // Without the last LF, an empty last line is no line at all.
      if (!lfAtEnd && !expected.empty() && expected.back().empty()) expected.pop_back();
      EXPECT_EQ(read, expected) << lines.size() << " lines, LF at the end: " << lfAtEnd;
    }
  }
  // A file that cannot be opened throws rather than giving no lines.
  EXPECT_THROW(ForEachSourceLine(temp.Path("missing.md"), [](std::string_view) {}),
               EInterchangeError);
}

// The encoding of a text file is found for the whole file also when it is taken line by line: a
// byte above 127 only in a late line, a byte-order mark, UTF-8 broken only at the end.
TEST(TextFiles, TheEncodingRuleTakenLineByLineIsTheWholeFilesRule) {
  // The cases cover pure ASCII, code-page bytes only in a late line, UTF-8 only in a late line, a
  // byte-order mark before UTF-8 and before code-page text, UTF-8 broken at the end and at the
  // start, and an empty file.
  const std::vector<std::string> cases = {
      "plain\nascii\n",
      "ascii first\n" + Cz("then Žluťoučký kůň\n"),
      "ascii first\nthen Žluťoučký kůň\n",
      "\xEF\xBB\xBFwith a mark\nŽ\n",
      "\xEF\xBB\xBF" + Cz("mark, then code page 1250: Ž\n"),
      "valid Ž\nthen broken \xC5\n",
      "broken \xC5\nthen valid Ž\n",
      "",
  };
  for (const std::string& bytes : cases) {
    TTextFileForm form;
    std::vector<std::string_view> lines;
    // Splits at each LF. A final LF leaves no empty last piece, and the empty case gives no lines
    // at all.
    for (std::size_t from = 0; from < bytes.size();) {
      const std::size_t end = std::min(bytes.find('\n', from), bytes.size());
      lines.push_back(std::string_view(bytes).substr(from, end - from));
      from = end + 1;
    }
    // Every line is shown to the form before any line is converted, since the whole file's rule
    // may rest on a line late in it.
    for (std::string_view line : lines) form.See(line);
    std::string joined, scratch;
    // Only the first line is flagged, because only the start of a file can carry a byte-order
    // mark. The same scratch string is handed to every call.
    for (std::size_t i = 0; i < lines.size(); ++i)
      joined.append(form.Utf8(lines[i], i == 0, scratch)).append("\n");
    // Every case ends in LF or is empty, so adding "\n" after each line rebuilds the layout of the
    // whole file.
    EXPECT_EQ(joined, TextFileToUtf8(bytes)) << bytes;
  }
}

// An index of ours that was saved in code page 1250 or with a byte-order mark by some editor, and
// one longer than the blocks it is read in, still gives its notebook.
TEST(FolderImport, AnIndexOfOursInAnyEncodingAndOfAnyLength) {
  TTempDir temp;
  const fs::path root = temp.Root() / "in";
  fs::create_directories(root / "g");
  WriteBytes((root / "g" / "p.md").string(), "text");
  // The marker comment makes index.md count as one of ours.
  const std::string head = "<!-- Zabo: edited -->\n\n# t\n\n";
  struct TIndexCase {
    std::string Index;
    TNotebookOutline Expected;
  };
  // 3000 entries of 25 to 28 bytes each make about 83000 bytes. Every entry points at the same
  // p.md, so every page's text is "text".
  std::string many = head + "- [G](g/)\n";
  TGroupOutline manyGroup{"G", "", {}};
  for (int i = 0; i < 3000; ++i) {
    many += "  - [Stránka " + std::to_string(i) + "](g/p.md)\n";
    manyGroup.Pages.push_back({Cz("Stránka " + std::to_string(i)), "text"});
  }
  const std::vector<TIndexCase> cases = {
      {head + "- [G](g/)\n" + Cz("  - [Večeře](g/p.md)\n"), {{"G", "", {{Cz("Večeře"), "text"}}}}},
      {"\xEF\xBB\xBF" + head + "- [G](g/)\n  - [Večeře](g/p.md)\n",
       {{"G", "", {{Cz("Večeře"), "text"}}}}},
      {many, {manyGroup}},
  };
  for (const TIndexCase& c : cases) {
    // The same index.md is overwritten for each case, and each import gets a fresh document.
    WriteBytes((root / "index.md").string(), c.Index);
    TAppDocument document;
    const TImportReport report = ImportNotebook(root.string(), document);
    EXPECT_EQ(Describe(document), c.Expected) << c.Index.substr(0, 100);
    // An empty summary means the index was read without loss and without a note.
    EXPECT_EQ(report.Summary(), "");
  }
}

TEST(Import, WhatCannotBeImportedIsRefusedWithAReason) {
  TTempDir temp;
  // A plain file is refused with a reason containing "importovat lze složku". A path that does not
  // exist is refused with a reason containing "neexistuje".
  WriteBytes(temp.Path("notes.zbd"), "x");
  TAppDocument document;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {temp.Path("notes.zbd"), "importovat lze složku"},
      {temp.Path("nothing"), "neexistuje"},
  };
  for (const auto& [path, why] : cases) {
    try {
      ImportNotebook(path, document);
      ADD_FAILURE() << path;
    } catch (const EInterchangeError& e) {
      EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    }
  }
  // Both refusals share one document, which must end with no groups.
  EXPECT_EQ(document.Groups().Count(), 0);
}

// ---- CherryTree ----

// The notebook both fixtures below hold: nesting three levels deep, rich text in runs, a plain and
// a code node, an image and an embedded file, a table and a code box at their places in the text.
const TNotebookOutline& CherryExpected() {
  // Top-level nodes become groups whose text is the node's own text. Every deeper node becomes a
  // page of its top node's group, named by its path joined with " / " and taken depth first. Each
  // image gives a placeholder line, and the embedded file gives one with its name. Ω becomes "?",
  // the one lost character both fixtures report.
  static const TNotebookOutline outline = {
      {Cz("Projekty"), Cz("Úvod tučně\r\ndalší řádek"),
       {{"Zahrada", Cz("Před obrázkem \r\n[obrázek vynechán]\r\n za obrázkem")},
        {Cz("Zahrada / Rajčata"), Cz("sázet v květnu")},
        {Cz("Zahrada / Rajčata / Odrůdy"), "Cherry"},
        {Cz("Kód"), "print(\"ahoj\")\r\n"}}},
      {Cz("Druhý ?"), Cz("Tabulka:\r\na | b\r\n1 | 2\r\nx = 1\r\n[přiložený soubor zpráva.pdf vynechán]\r\nkonec")},
  };
  return outline;
}

// The offsets fit each embedded object taking one offset of its own. In "Druhý Ω", "Tabulka:\n"
// fills offsets 0 to 8, the table, code box and file take 9, 10 and 11, and "konec" follows. In
// "Zahrada", the image at 14 sits right after the 14 characters of "Před obrázkem ", and the
// anchor at 27 comes after all 26 characters and adds nothing.
constexpr const char* CherryXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<cherrytree>
  <bookmarks list="2"/>
  <node name="Projekty" unique_id="1" prog_lang="custom-colors" tags="" readonly="0" custom_icon_id="0" is_bold="0" foreground="" ts_creation="1700000000" ts_lastsave="1700000000">
    <rich_text>Úvod </rich_text><rich_text weight="heavy">tučně</rich_text><rich_text>
další řádek</rich_text>
    <node name="Zahrada" unique_id="2" prog_lang="custom-colors" tags="" readonly="0" custom_icon_id="0" is_bold="0" foreground="" ts_creation="0" ts_lastsave="0">
      <rich_text>Před obrázkem </rich_text><rich_text style="italic"> za obrázkem</rich_text>
      <encoded_png char_offset="14" justification="left" link="" time="0">iVBORw0KGgoAAAANSUhEUg==</encoded_png>
      <encoded_png char_offset="27" anchor="kotva" justification="left"/>
      <node name="Rajčata" unique_id="3" prog_lang="plain-text" tags="" readonly="0" custom_icon_id="0" is_bold="0" foreground="" ts_creation="0" ts_lastsave="0">
        <rich_text>sázet v květnu</rich_text>
        <node name="Odrůdy" unique_id="6" prog_lang="custom-colors"><rich_text>Cherry</rich_text></node>
      </node>
    </node>
    <node name="Kód" unique_id="4" prog_lang="python" tags="" readonly="0" custom_icon_id="0" is_bold="0" foreground="" ts_creation="0" ts_lastsave="0">
      <rich_text>print("ahoj")
</rich_text>
    </node>
  </node>
  <node name="Druhý Ω" unique_id="5" prog_lang="custom-colors" tags="" readonly="0" custom_icon_id="0" is_bold="0" foreground="" ts_creation="0" ts_lastsave="0">
    <rich_text>Tabulka:
</rich_text><rich_text>konec</rich_text>
    <table char_offset="9" justification="left" col_min="40" col_max="400" col_widths="0,0"><row><cell>a</cell><cell>b</cell></row><row><cell>1</cell><cell>2</cell></row></table>
    <codebox char_offset="10" justification="left" frame_width="500" frame_height="100" width_in_pixels="1" syntax_highlighting="python" highlight_brackets="1" show_line_numbers="0">x = 1</codebox>
    <encoded_png char_offset="11" justification="left" filename="zpráva.pdf" link="" time="0">JVBERi0=</encoded_png>
  </node>
</cherrytree>
)";

// The Ω in "Druhý Ω" is the one lost character, and a well-formed file leaves no note.
TEST(CherryTreeImport, XmlDocument) {
  TTempDir temp;
  WriteBytes(temp.Path("notes.ctd"), CherryXml);
  TAppDocument document;
  const TImportReport report = ImportNotebook(temp.Path("notes.ctd"), document);
  EXPECT_EQ(Describe(document), CherryExpected());
  EXPECT_EQ(report.LostCharacters, 1);
  EXPECT_TRUE(report.Notes.empty()) << Joined(report.Notes);
}

// A database in the layout CherryTree documents for ".ctb": the node table with the text (rich
// text as an XML fragment), the children table with the tree and the order, and the tables of
// code boxes, tables ("grid") and images.
// uniqueChildren false: a damaged file whose tree table lets a node have two parents.
void WriteCherryDatabase(const std::string& path, bool uniqueChildren = true) {
  // A named connection keeps the fixture apart from any other. It is removed only after the inner
  // block has destroyed every handle on it, as Qt requires to remove it without a warning.
  const QString connection = "fixture";
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
    db.setDatabaseName(QString::fromStdString(path));
    // A failed ASSERT in this void helper ends only the helper, not the calling test.
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    for (const char* sql : {
             "CREATE TABLE node (node_id INTEGER UNIQUE, name TEXT, txt TEXT, syntax TEXT, tags TEXT, "
             "is_ro INTEGER, is_richtxt INTEGER, has_codebox INTEGER, has_table INTEGER, "
             "has_image INTEGER, level INTEGER, ts_creation INTEGER, ts_lastsave INTEGER)",
             "CREATE TABLE codebox (node_id INTEGER, offset INTEGER, justification TEXT, txt TEXT, "
             "syntax TEXT, width INTEGER, height INTEGER, is_width_pix INTEGER, do_highl_bra INTEGER, "
             "do_show_linenum INTEGER)",
             "CREATE TABLE grid (node_id INTEGER, offset INTEGER, justification TEXT, txt TEXT, "
             "col_min INTEGER, col_max INTEGER)",
             "CREATE TABLE image (node_id INTEGER, offset INTEGER, justification TEXT, anchor TEXT, "
             "png BLOB, filename TEXT, link TEXT, time INTEGER)",
             uniqueChildren ? "CREATE TABLE children (node_id INTEGER UNIQUE, father_id INTEGER, "
                              "sequence INTEGER, master_id INTEGER)"
                            : "CREATE TABLE children (node_id INTEGER, father_id INTEGER, "
                              "sequence INTEGER, master_id INTEGER)",
             "CREATE TABLE bookmark (node_id INTEGER UNIQUE, sequence INTEGER)"})
      ASSERT_TRUE(q.exec(sql)) << sql;
    struct TNode {
      int Id;
      const char* Name;
      const char* Text;
      const char* Syntax;
      // 1 when Text is an XML fragment of rich-text runs, 0 when it is plain text such as code.
      int Rich;
      // 0 places the node at the top level.
      int Father;
      // Orders siblings under one father.
      int Sequence;
    };
    const TNode nodes[] = {
        // Stored out of order: the sequence numbers give the order.
        {5, "Druhý Ω",
         "<?xml version=\"1.0\" ?><node><rich_text>Tabulka:\n</rich_text><rich_text>konec</rich_text></node>",
         "custom-colors", 1, 0, 2},
        {1, "Projekty",
         "<?xml version=\"1.0\" ?><node><rich_text>Úvod </rich_text><rich_text weight=\"heavy\">tučně"
         "</rich_text><rich_text>\ndalší řádek</rich_text></node>",
         "custom-colors", 1, 0, 1},
        {4, "Kód", "print(\"ahoj\")\n", "python", 0, 1, 2},
        {2, "Zahrada",
         "<?xml version=\"1.0\" ?><node><rich_text>Před obrázkem </rich_text><rich_text style=\"italic\">"
         " za obrázkem</rich_text></node>",
         "custom-colors", 1, 1, 1},
        {3, "Rajčata", "sázet v květnu", "plain-text", 0, 2, 1},
        {6, "Odrůdy", "<?xml version=\"1.0\" ?><node><rich_text>Cherry</rich_text></node>",
         "custom-colors", 1, 3, 1},
    };
    for (const TNode& n : nodes) {
      // Tags, flags, level and times stay constant; the node's own columns come from the bound
      // values, in order.
      q.prepare("INSERT INTO node VALUES (?, ?, ?, ?, '', 0, ?, 0, 0, 0, 0, 0, 0)");
      q.addBindValue(n.Id);
      q.addBindValue(QString::fromUtf8(n.Name));
      q.addBindValue(QString::fromUtf8(n.Text));
      q.addBindValue(QString::fromUtf8(n.Syntax));
      q.addBindValue(n.Rich);
      ASSERT_TRUE(q.exec());
      // Each node gets its place in the tree in the same pass.
      q.prepare("INSERT INTO children VALUES (?, ?, ?, 0)");
      q.addBindValue(n.Id);
      q.addBindValue(n.Father);
      q.addBindValue(n.Sequence);
      ASSERT_TRUE(q.exec());
    }
    // Node 5 gets the table at 9, the code box at 10 and the file at 11. Node 2 gets the image at
    // 14 and an anchor at 27 with no picture. These are the same objects and offsets as in the XML
    // fixture.
    for (const char* sql : {
             "INSERT INTO grid VALUES (5, 9, 'left', '<table col_widths=\"0,0\"><row><cell>a</cell>"
             "<cell>b</cell></row><row><cell>1</cell><cell>2</cell></row></table>', 40, 400)",
             "INSERT INTO codebox VALUES (5, 10, 'left', 'x = 1', 'python', 500, 100, 1, 1, 0)",
             "INSERT INTO image VALUES (5, 11, 'left', '', x'255044462d', 'zpráva.pdf', '', 0)",
             "INSERT INTO image VALUES (2, 14, 'left', '', x'89504e47', '', '', 0)",
             "INSERT INTO image VALUES (2, 27, 'left', 'kotva', NULL, '', '', 0)"})
      ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    db.close();
  }
  QSqlDatabase::removeDatabase(connection);
}

TEST(CherryTreeImport, SqliteDocument) {
  TTempDir temp;
  WriteCherryDatabase(temp.Path("notes.ctb"));
  TAppDocument document;
  const TImportReport report = ImportNotebook(temp.Path("notes.ctb"), document);
  EXPECT_EQ(Describe(document), CherryExpected());
  EXPECT_EQ(report.LostCharacters, 1);
  EXPECT_TRUE(report.Notes.empty()) << Joined(report.Notes);
}

TEST(CherryTreeImport, ADamagedXmlFileKeepsWhatCameBeforeTheDamage) {
  TTempDir temp;
  const std::string xml = CherryXml;
  // Cut in the middle of a tag of the second group's text.
  WriteBytes(temp.Path("cut.ctd"), xml.substr(0, xml.find("<rich_text>konec") + 3));
  TAppDocument document;
  const TImportReport report = ImportNotebook(temp.Path("cut.ctd"), document);
  TNotebookOutline expected = CherryExpected();
  // Only the text before the cut survives in that node. The table, code box and file come after
  // the cut in the XML and are lost with it.
  expected[1].Text = Cz("Tabulka:\r\n");
  EXPECT_EQ(Describe(document), expected);
  // Exactly one note is expected, saying the file is damaged.
  ASSERT_EQ(report.Notes.size(), 1u);
  EXPECT_NE(report.Notes[0].find("je poškozen"), std::string::npos) << report.Notes[0];

  // Damage before the first node leaves nothing to keep: an error.
  WriteBytes(temp.Path("bad.ctd"), "<cherrytree><node name=\"a\" <<<");
  TAppDocument nothing;
  EXPECT_THROW(ImportNotebook(temp.Path("bad.ctd"), nothing), EInterchangeError);
}

TEST(CherryTreeImport, FilesOfOtherProgramsAreRefused) {
  TTempDir temp;
  // These are four files with CherryTree names that are not CherryTree documents: plain text, XML
  // with another root, a .ctb that is not SQLite, and a SQLite database whose node table has other
  // columns.
  WriteBytes(temp.Path("plain.ctd"), "just some text, not XML");
  WriteBytes(temp.Path("other.ctd"), "<?xml version=\"1.0\"?><html><body/></html>");
  WriteBytes(temp.Path("text.ctb"), "SQLite format 2, or rather not at all");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
    db.setDatabaseName(QString::fromStdString(temp.Path("other.ctb")));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE node (id INTEGER, label TEXT)"));
    ASSERT_TRUE(q.exec("CREATE TABLE invoices (id INTEGER, total REAL)"));
    db.close();
  }
  QSqlDatabase::removeDatabase("other");
  for (const char* name : {"plain.ctd", "other.ctd", "text.ctb", "other.ctb"}) {
    TAppDocument document;
    try {
      ImportNotebook(temp.Path(name), document);
      ADD_FAILURE() << name << " was taken";
    } catch (const EInterchangeError& e) {
      // The error must name the refused file.
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
    // A refusal leaves the document with no groups.
    EXPECT_EQ(document.Groups().Count(), 0) << name;
  }
}

TEST(CherryTreeImport, ADatabaseWhoseTreeLoopsIsReadOnce) {
  TTempDir temp;
  const std::string path = temp.Path("loop.ctb");
  // Passing false drops UNIQUE on node_id, so the extra row below can be inserted.
  WriteCherryDatabase(path, false);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "loop");
    db.setDatabaseName(QString::fromStdString(path));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // "Odrůdy" becomes a parent of "Projekty", which it is under.
    ASSERT_TRUE(q.exec("INSERT INTO children VALUES (1, 6, 1, 0)"));
    db.close();
  }
  QSqlDatabase::removeDatabase("loop");
  TAppDocument document;
  ImportNotebook(path, document);
  // Despite the loop, the outline is exactly what it would be without the extra row.
  EXPECT_EQ(Describe(document), CherryExpected());
}

TEST(CherryTreeImport, NodesNestedTooDeepAreLeftOut) {
  std::string xml = "<cherrytree>";
  // 5000 nodes, each one inside the one before.
  for (int i = 0; i < 5000; ++i) xml += "<node name=\"n\"><rich_text>t</rich_text>";
  for (int i = 0; i < 5000; ++i) xml += "</node>";
  xml += "</cherrytree>";
  TTempDir temp;
  WriteBytes(temp.Path("deep.ctd"), xml);
  TAppDocument document;
  const TImportReport report = ImportNotebook(temp.Path("deep.ctd"), document);
  ASSERT_EQ(document.Groups().Count(), 1);
  // The top node gives the group and 99 of its descendants give pages, so 100 levels are kept and
  // the rest are left out with a note.
  EXPECT_EQ(document.Groups().Items(0)->Pages().Count(), 99);
  EXPECT_NE(Joined(report.Notes).find("zanořené hlouběji"), std::string::npos);
}

}  // namespace
