/*
 * Lays out the document's groups and pages as titled, word-wrapped text on a print canvas, moving
 * to a new sheet at the bottom margin. Run begins the job, turns the document's margins into
 * pixels, prints the active entry or everything, and aborts the job on any exception. FY, the top
 * of the next line, is shared by PrintEntry, Output, PrintWrapped and StartSheet. Callers begin a
 * sheet before each entry except the job's first, which BeginJob already provides.
 */
#include "PrintLayout.h"

#include <cmath>
#include <cstdio>

#include "core/ZBDocumentObjects.h"

// The conversion uses 25.4 mm per inch and rounds: 20 mm at 600 dpi is 472.44, so 472 pixels.
std::int32_t MmToPixels(std::int32_t mm, std::int32_t pixelsPerInch) {
  return static_cast<std::int32_t>(std::lround(mm * static_cast<double>(pixelsPerInch) / 25.4));
}

std::string PrintProgressText(std::int32_t sheet) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "Tiskne se strana %d...", static_cast<int>(sheet));
  return buffer;
}

namespace {

// Paper shows line breaks only as LF: CR LF first, then any CR left alone.
std::string LineFeedsOnly(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  // So "a\r\nb\rc" becomes "a\nb\nc".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace

TPrintLayout::TPrintLayout(TAppDocument& document, IPrintCanvas& canvas, TProgress progress)
    : FDocument(document), FCanvas(canvas), FProgress(std::move(progress)) {}

void TPrintLayout::Run() {
  try {
    FCanvas.BeginJob(FDocument.DisplayName() + " - Zabo");
    // The document's margins are overwritten in place, so after a run they hold pixels, not
    // millimetres.
    ConvertMargins();
    // Range 1 prints the active entry; any other value prints every group and page.
    if (FDocument.PrintRange == 1)
      PrintActive();
    else
      PrintAll();
    FCanvas.EndJob();
  } catch (...) {
    FCanvas.AbortJob();
    throw;
  }
}

void TPrintLayout::ConvertMargins() {
  const std::int32_t dpi = FCanvas.XResolution();
  FDocument.LeftMargin = MmToPixels(FDocument.LeftMargin, dpi);
  FDocument.TopMargin = MmToPixels(FDocument.TopMargin, dpi);
  FDocument.RightMargin = MmToPixels(FDocument.RightMargin, dpi);
  FDocument.BottomMargin = MmToPixels(FDocument.BottomMargin, dpi);
}

void TPrintLayout::PrintAll() {
  bool first = true;
  for (std::int32_t copy = 0; copy < FDocument.Copies; ++copy) {
    // Copies are collated: each copy runs through the whole document.
    const TZBDGroups& groups = FDocument.Groups();
    for (std::int32_t g = 0; g < groups.Count(); ++g) {
      const TZBDGroup* group = groups.Items(g);
      if (!first) FCanvas.NewSheet();
      first = false;
      ShowPrintProgress();
      PrintEntry(group->Name(), group->Text());
      for (std::int32_t p = 0; p < group->Pages().Count(); ++p) {
        const TZBDPage* page = group->Pages().Items(p);
        FCanvas.NewSheet();
        ShowPrintProgress();
        PrintEntry(group->Name() + "/" + page->Name(), page->Text());
      }
    }
  }
}

void TPrintLayout::PrintActive() {
  std::string title;
  std::string text;
  // With no active group or page, the title and text stay empty and each copy is a blank sheet.
  if (const TZBDPage* page = FDocument.ActivePageObject()) {
    title = FDocument.ActiveGroupObject()->Name() + "/" + page->Name();
    text = page->Text();
  } else if (const TZBDGroup* group = FDocument.ActiveGroupObject()) {
    title = group->Name();
    text = group->Text();
  }
  for (std::int32_t copy = 0; copy < FDocument.Copies; ++copy) {
    if (copy > 0) FCanvas.NewSheet();
    ShowPrintProgress();
    PrintEntry(title, text);
  }
}

void TPrintLayout::ShowPrintProgress() {
  if (FProgress) FProgress(FCanvas.SheetNumber());
}

void TPrintLayout::PrintEntry(const std::string& title, const std::string& text) {
  FY = FDocument.TopMargin;
  FCanvas.SelectFont(FDocument.TitleFont);
  PrintWrapped(title);
  // PrintWrapped has already moved past the title, so this leaves a gap of one title height before
  // the text.
  FY += FCanvas.TextHeight(title);
  FCanvas.SelectFont(FDocument.TextFont);
  PrintWrapped(LineFeedsOnly(text));
}

void TPrintLayout::StartSheet() {
  FCanvas.NewSheet();
  ShowPrintProgress();
  FY = FDocument.TopMargin;
}

// An empty text has height 0 and draws nothing, but it still starts a new sheet when FY is already
// past the bottom margin.
void TPrintLayout::Output(std::string_view t) {
  const std::int32_t height = FCanvas.TextHeight(t);
  const std::int32_t bottom = FCanvas.PageHeight() - FDocument.BottomMargin;
  if (FY + height > bottom) StartSheet();
  if (!t.empty()) FCanvas.TextOut(FDocument.LeftMargin, FY, t);
  FY += height;
}

// Words are runs of non-space bytes. At each space the line plus the word is measured, and when
// that is too wide the line goes out and the word starts the next line; a word wider than the page
// is never split. With room for "aa bb", the text "aa bb cc" prints "aa bb " and then "cc".
void TPrintLayout::PrintWrapped(std::string_view s) {
  const std::int32_t width = FCanvas.PageWidth() - FDocument.LeftMargin - FDocument.RightMargin;
  const std::int32_t bottom = FCanvas.PageHeight() - FDocument.BottomMargin;
  std::string line;
  std::string word;
  for (const char c : s) {
    if (c == '\n') {
      // Output is not used here, because an empty line there would take no room.
      const std::string t = line + word;
      // An empty line still takes the room of one.
      const std::int32_t height = FCanvas.TextHeight(t.empty() ? std::string_view("M") : t);
      if (FY + height > bottom) StartSheet();
      if (!t.empty()) FCanvas.TextOut(FDocument.LeftMargin, FY, t);
      FY += height;
      line.clear();
      word.clear();
    } else if (c == ' ') {
      if (FCanvas.TextWidth(line + word) > width) {
        Output(line);
        line = word + " ";
      } else {
        line += word + " ";
      }
      word.clear();
    } else {
      word += c;
    }
  }
  if (FCanvas.TextWidth(line + word) > width) {
    Output(line);
    line = word;
  } else {
    line += word;
  }
  // The last line always goes out, even when it is empty.
  Output(line);
}
