// A canvas with fixed metrics that records what is drawn where: every byte is 10 pixels wide,
// a line of text is twice its font's point size high, an empty text has no height.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "printing/PrintCanvas.h"

struct TDrawnText {
  std::int32_t Sheet;
  std::int32_t X;
  std::int32_t Y;
  std::string Text;
  std::string Font;
  bool operator==(const TDrawnText&) const = default;
  friend void PrintTo(const TDrawnText& d, std::ostream* os) {
    *os << "sheet " << d.Sheet << " (" << d.X << ", " << d.Y << ") \"" << d.Text << "\" " << d.Font;
  }
};

class TRecordingCanvas : public IPrintCanvas {
 public:
  std::int32_t Width = 1000;
  std::int32_t Height = 1400;
  std::int32_t Dpi = 254;  // 10 pixels to the millimetre
  bool FailOnDraw = false;

  std::string Title;
  bool Begun = false;
  bool Ended = false;
  bool Aborted = false;
  std::vector<TDrawnText> Drawn;

  void BeginJob(std::string_view title) override {
    Title = title;
    Begun = true;
    FSheet = 1;
  }
  void EndJob() override { Ended = true; }
  void AbortJob() override { Aborted = true; }
  void NewSheet() override { ++FSheet; }
  std::int32_t SheetNumber() const override { return FSheet; }
  std::int32_t PageWidth() const override { return Width; }
  std::int32_t PageHeight() const override { return Height; }
  std::int32_t XResolution() const override { return Dpi; }
  void SelectFont(const TFontSpec& font) override { FFont = font; }
  std::int32_t TextWidth(std::string_view text) override {
    return static_cast<std::int32_t>(text.size()) * 10;
  }
  std::int32_t TextHeight(std::string_view text) override {
    return text.empty() ? 0 : FFont.Size * 2;
  }
  void TextOut(std::int32_t x, std::int32_t y, std::string_view text) override {
    if (FailOnDraw) throw std::runtime_error("Tiskárna není připravena.");
    Drawn.push_back({FSheet, x, y, std::string(text), FFont.Name});
  }

 private:
  std::int32_t FSheet = 0;
  TFontSpec FFont;
};
