#include <gtest/gtest.h>

#include "RecordingCanvas.h"
#include "core/ZBDocumentObjects.h"
#include "printing/PrintLayout.h"
#include "support/NoListeners.h"

namespace {

using Sheets = std::vector<std::int32_t>;

class PrintLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Document.SetFileName("/home/jana/Notes.zbd");
    Document.TitleFont = {"Title", 15, true};  // 30 pixels a line
    Document.TextFont = {"Text", 10, false};   // 20 pixels a line
    // 10 mm each at 254 dpi: 100 pixels.
    Document.LeftMargin = Document.TopMargin = Document.RightMargin = Document.BottomMargin = 10;
  }

  TZBDGroup* AddGroup(const std::string& name, const std::string& text = {}) {
    auto group = std::make_unique<TZBDGroup>();
    group->SetName(name);
    group->SetText(text);
    TZBDGroup* result = group.get();
    Document.Groups().Add(std::move(group));
    return result;
  }
  static void AddPage(TZBDGroup* group, const std::string& name, const std::string& text = {}) {
    auto page = std::make_unique<TZBDPage>();
    page->SetName(name);
    page->SetText(text);
    group->Pages().Add(std::move(page));
  }

  void Run() {
    TPrintLayout layout(Document, Canvas, [this](std::int32_t sheet) { Progress.push_back(sheet); });
    layout.Run();
  }
  // The sheet and text of every title drawn, in order.
  std::vector<std::pair<std::int32_t, std::string>> Titles() const {
    std::vector<std::pair<std::int32_t, std::string>> titles;
    for (const TDrawnText& drawn : Canvas.Drawn)
      if (drawn.Font == "Title") titles.emplace_back(drawn.Sheet, drawn.Text);
    return titles;
  }

  TNoListeners NoListeners;
  TAppDocument Document;
  TRecordingCanvas Canvas;
  Sheets Progress;
};

TEST(MmToPixels, RoundsAtTheGivenResolution) {
  struct Case {
    std::int32_t mm, dpi, pixels;
  } cases[] = {{20, 600, 472}, {0, 600, 0}, {50, 300, 591}, {10, 254, 100}, {1, 72, 3}};
  for (const Case& c : cases) EXPECT_EQ(MmToPixels(c.mm, c.dpi), c.pixels) << c.mm << " mm at " << c.dpi;
}

TEST_F(PrintLayoutTest, WholeDocumentPrintsEachEntryOnItsOwnSheetAndCopiesAsCompleteSets) {
  TZBDGroup* first = AddGroup("Skupina", "text skupiny");
  AddPage(first, "Stránka", "text stránky");
  AddGroup("Druhá");
  Document.Copies = 2;
  Run();

  EXPECT_EQ(Canvas.Title, "Notes - Zabo");
  EXPECT_TRUE(Canvas.Ended);
  EXPECT_FALSE(Canvas.Aborted);
  using Title = std::pair<std::int32_t, std::string>;
  EXPECT_EQ(Titles(), (std::vector<Title>{{1, "Skupina"}, {2, "Skupina/Stránka"}, {3, "Druhá"},
                                          {4, "Skupina"}, {5, "Skupina/Stránka"}, {6, "Druhá"}}));
  EXPECT_EQ(Progress, (Sheets{1, 2, 3, 4, 5, 6}));
  // The title at the margins, the text after one empty title-high line, in the text font.
  EXPECT_EQ(Canvas.Drawn[0], (TDrawnText{1, 100, 100, "Skupina", "Title"}));
  EXPECT_EQ(Canvas.Drawn[1], (TDrawnText{1, 100, 160, "text skupiny", "Text"}));
  // The margins hold pixels after the job, all four converted at the horizontal resolution.
  EXPECT_EQ(Document.LeftMargin, 100);
  EXPECT_EQ(Document.BottomMargin, 100);
}

TEST_F(PrintLayoutTest, EmptyDocumentIsAJobWithNothingDrawn) {
  Run();
  EXPECT_TRUE(Canvas.Begun);
  EXPECT_TRUE(Canvas.Ended);
  EXPECT_TRUE(Canvas.Drawn.empty());
  EXPECT_TRUE(Progress.empty());
  EXPECT_EQ(Canvas.SheetNumber(), 1);
}

TEST_F(PrintLayoutTest, ActiveModePrintsTheActiveItemOncePerCopy) {
  TZBDGroup* group = AddGroup("Skupina", "text skupiny");
  AddPage(group, "Stránka", "text stránky");
  struct Case {
    const char* name;
    std::int32_t group, page;
    std::vector<std::string> texts;  // of one copy
  } cases[] = {
      {"page", 0, 0, {"Skupina/Stránka", "text stránky"}},
      {"group", 0, -1, {"Skupina", "text skupiny"}},
      {"nothing", -1, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document.SetActive(c.group, c.page);
    Document.PrintRange = 1;
    Document.Copies = 2;
    Document.LeftMargin = Document.TopMargin = Document.RightMargin = Document.BottomMargin = 10;
    Canvas = TRecordingCanvas();
    Progress.clear();
    Run();
    std::vector<TDrawnText> expected;
    for (std::int32_t sheet = 1; sheet <= 2; ++sheet) {
      std::int32_t y = 100;
      for (std::size_t i = 0; i < c.texts.size(); ++i) {
        expected.push_back({sheet, 100, y, c.texts[i], i == 0 ? "Title" : "Text"});
        y += 60;
      }
    }
    EXPECT_EQ(Canvas.Drawn, expected);
    EXPECT_EQ(Progress, (Sheets{1, 2}));
    EXPECT_EQ(Canvas.SheetNumber(), 2);
  }
}

// Text laid out 10 characters wide (300 - 100 - 100 pixels), from the top margin.
TEST_F(PrintLayoutTest, WrapsAtSpacesAndLineBreaks) {
  using Line = std::pair<std::int32_t, std::string>;  // y, text
  struct Case {
    const char* name;
    std::string text;
    std::vector<Line> lines;
    std::int32_t endY;
  } cases[] = {
      {"LF ends one line; the empty rest adds nothing", "abc\n", {{100, "abc"}}, 120},
      {"breaks before the word that would pass the width, keeping the space",
       "aaaa bbbb cccc", {{100, "aaaa bbbb "}, {120, "cccc"}}, 140},
      {"a word longer than the line sits alone on it", "abcdefghijklmno xy",
       {{100, "abcdefghijklmno "}, {120, "xy"}}, 140},
      {"spaces in a row survive", "a   b", {{100, "a   b"}}, 120},
      {"an empty line advances by the height of M", "a\n\nb", {{100, "a"}, {140, "b"}}, 160},
      {"CR LF and a lone CR are line breaks", "a\r\nb\rc\n\rd",
       {{100, "a"}, {120, "b"}, {140, "c"}, {180, "d"}}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas = TRecordingCanvas();
    Canvas.Width = 300;
    Canvas.BeginJob("t");
    TPrintLayout layout(Document, Canvas);
    layout.ConvertMargins();
    layout.PrintEntry("", c.text);
    std::vector<Line> lines;
    for (const TDrawnText& drawn : Canvas.Drawn) {
      EXPECT_EQ(drawn.X, 100);
      lines.emplace_back(drawn.Y, drawn.Text);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(layout.Y(), c.endY);
    Document.LeftMargin = Document.TopMargin = Document.RightMargin = Document.BottomMargin = 10;
  }
}

// Lines 10 characters wide; five text lines fit between the top margin (100) and the bottom limit (300 - 100); the sixth,
// however it ends, starts a new sheet at the top margin.
TEST_F(PrintLayoutTest, ALineEndingBelowTheLimitStartsANewSheet) {
  struct Case {
    const char* name;
    std::string text;
    TDrawnText moved;
  } cases[] = {
      {"line break", "1\n2\n3\n4\n5\n6\n", {2, 100, 100, "6", "Text"}},
      {"end of text", "1\n2\n3\n4\n5\n6", {2, 100, 100, "6", "Text"}},
      {"space break", "1\n2\n3\n4\n5\naaaa bbbb cccc dddd", {2, 100, 100, "aaaa bbbb ", "Text"}},
      {"empty line", "1\n2\n3\n4\n5\n\n7", {2, 100, 120, "7", "Text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document.Groups().Clear();
    AddGroup("", c.text);
    Document.LeftMargin = Document.TopMargin = Document.RightMargin = Document.BottomMargin = 10;
    Canvas = TRecordingCanvas();
    Canvas.Width = 300;
    Canvas.Height = 300;
    Progress.clear();
    Run();
    ASSERT_GE(Canvas.Drawn.size(), 6u);
    EXPECT_EQ(Canvas.Drawn[4], (TDrawnText{1, 100, 180, "5", "Text"}));
    EXPECT_EQ(Canvas.Drawn[5], c.moved);
    EXPECT_EQ(Progress, (Sheets{1, 2}));
  }
}

TEST_F(PrintLayoutTest, AFailureWhileDrawingAbortsTheJobAndReachesTheCaller) {
  AddGroup("Skupina", "text");
  Canvas.FailOnDraw = true;
  EXPECT_THROW(Run(), std::runtime_error);
  EXPECT_TRUE(Canvas.Aborted);
  EXPECT_FALSE(Canvas.Ended);
}

}  // namespace
