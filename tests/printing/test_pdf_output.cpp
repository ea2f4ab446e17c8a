// Real PDF files printed by zabo-doc, read back with pdftotext from poppler-utils.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/AppDocument.h"
#include "core/Cp1250.h"
#include "core/ZBDocumentObjects.h"
#include "support/NoListeners.h"
#include "support/PdfText.h"
#include "support/RunProgram.h"
#include "support/TempFiles.h"

namespace {

const std::string Czech = "Příliš žluťoučký kůň úpěl ďábelské ódy";

// Two groups, the first with one page whose text has a paragraph far wider than a sheet.
std::string LongParagraph() {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "slovo" + std::to_string(i) + " ";
  return words;
}

void WriteNotes(const std::string& path) {
  TNoListeners noListeners;
  TAppDocument document;
  auto group = std::make_unique<TZBDGroup>();
  group->SetName("Skupina");
  group->SetText("Text skupiny");
  auto page = std::make_unique<TZBDPage>();
  page->SetName(Utf8ToCp1250("Stránka"));
  page->SetText(Utf8ToCp1250(Czech) + "\r\n" + LongParagraph());
  group->Pages().Add(std::move(page));
  document.Groups().Add(std::move(group));
  auto second = std::make_unique<TZBDGroup>();
  second->SetName(Utf8ToCp1250("Druhá"));
  document.Groups().Add(std::move(second));
  document.SetActive(0, 0);
  document.SetFileName(path);
  document.SaveDocument();
}

class PdfOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    WriteNotes(Notes);
  }
  TTempDir Dir;
  std::string Notes = Dir.Path("Notes.zbd");
  std::string Pdf = Dir.Path("out.pdf");
};

TEST_F(PdfOutputTest, ZaboDocPrintsEachEntryOnItsSheetsWithItsTitleOnTop) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> titles;  // the first line of each sheet
  } cases[] = {
      {{}, {"Skupina", "Skupina/Stránka", "Druhá"}},
      {{"--copies", "2", "--margins", "10,10,10,10"},
       {"Skupina", "Skupina/Stránka", "Druhá", "Skupina", "Skupina/Stránka", "Druhá"}},
      {{"--active"}, {"Skupina/Stránka"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"print", Notes, Pdf};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    const TRun run = RunProgram(Dir, ZABO_DOC_PATH, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(PdfFirstLines(Dir, Pdf), c.titles);
  }
}

TEST_F(PdfOutputTest, CzechLettersSurviveAndALongLineWrapsInsideTheMargins) {
  ASSERT_EQ(RunProgram(Dir, ZABO_DOC_PATH, {"print", Notes, Pdf}).exitCode, 0);
  const std::vector<std::string> pages = PdfPages(Dir, Pdf);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[1].find(Czech), std::string::npos) << pages[1];

  // Every word of the paragraph in its place, on several lines, none past the right margin.
  const TRun boxes = RunProgram(Dir, "pdftotext", {"-bbox", "-f", "2", "-l", "2", Pdf, "-"});
  ASSERT_EQ(boxes.exitCode, 0) << boxes.err;
  const std::regex pageBox(R"re(<page width="([0-9.]+)")re");
  const std::regex wordBox(R"re(xMax="([0-9.]+)" yMax="([0-9.]+)">slovo(\d+)<)re");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(boxes.out, match, pageBox));
  const double rightLimit = std::stod(match[1]) - 20 / 25.4 * 72;  // 20 mm from the edge
  std::set<double> lineBottoms;
  int expected = 0;
  for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), wordBox);
       it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(std::stoi((*it)[3]), expected++);
    EXPECT_LE(std::stod((*it)[1]), rightLimit + 0.5) << "slovo" << (*it)[3];
    lineBottoms.insert(std::stod((*it)[2]));
  }
  EXPECT_EQ(expected, 60);
  EXPECT_GE(lineBottoms.size(), 4u);
}

TEST_F(PdfOutputTest, WrongArgumentsAndUnreadableFilesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{"print", Notes}, 2},
      {{"print", Notes, Pdf, "--copies", "0"}, 2},
      {{"print", Notes, Pdf, "--copies", "101"}, 2},
      {{"print", Notes, Pdf, "--margins", "10,10,10"}, 2},
      {{"print", Notes, Pdf, "--margins", "10,10,10,51"}, 2},
      {{"print", Notes, Pdf, "--bogus"}, 2},
      {{"print", Dir.Path("missing.zbd"), Pdf}, 1},
      {{"print", Notes, Dir.Path("no/such/folder/out.pdf")}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const TRun run = RunProgram(Dir, ZABO_DOC_PATH, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_FALSE(run.err.empty());
  }
}

}  // namespace
