// The print canvas on a real printer (or a PDF file): a QPainter on a QPrinter. Document bytes
// become Unicode here, at the boundary.
#pragma once

#include <QFont>
#include <QPainter>

#include "PrintCanvas.h"

class QPrinter;

// The printer font of a font description, at its point size, in its colour.
QFont PrintFont(const TFontSpec& wanted);

class TPrinterCanvas : public IPrintCanvas {
 public:
  explicit TPrinterCanvas(QPrinter& printer) : FPrinter(printer) {}

  void BeginJob(std::string_view title) override;
  void EndJob() override;
  void AbortJob() override;
  void NewSheet() override;
  std::int32_t SheetNumber() const override { return FSheet; }
  std::int32_t PageWidth() const override;
  std::int32_t PageHeight() const override;
  std::int32_t XResolution() const override;
  void SelectFont(const TFontSpec& font) override;
  std::int32_t TextWidth(std::string_view text) override;
  std::int32_t TextHeight(std::string_view text) override;
  void TextOut(std::int32_t x, std::int32_t y, std::string_view text) override;

 private:
  QPrinter& FPrinter;
  QPainter FPainter;
  std::int32_t FSheet = 0;
};
