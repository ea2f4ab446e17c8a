#include "PrinterCanvas.h"

#include <QFontMetrics>
#include <QPrinter>

#include "core/Cp1250.h"
#include "core/SysErrors.h"

namespace {

QString FromDocument(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (const char byte : bytes) text += QChar(Cp1250ToUnicode(static_cast<unsigned char>(byte)));
  return text;
}

}  // namespace

QFont PrintFont(const TFontSpec& wanted) {
  QFont font(QString::fromStdString(wanted.Name));
  // Where the family is missing, a fixed-pitch design stays fixed-pitch, as in the editor.
  if (wanted.Name.find("Courier") != std::string::npos) font.setStyleHint(QFont::Monospace);
  font.setPointSize(wanted.Size > 0 ? wanted.Size : 10);
  font.setBold(wanted.Bold);
  font.setItalic(wanted.Italic);
  font.setUnderline(wanted.Underline);
  font.setStrikeOut(wanted.StrikeOut);
  return font;
}

void TPrinterCanvas::BeginJob(std::string_view title) {
  FPrinter.setDocName(QString::fromStdString(std::string(title)));
  if (!FPainter.begin(&FPrinter)) {
    const QString target = FPrinter.outputFormat() == QPrinter::PdfFormat
                               ? FPrinter.outputFileName()
                               : FPrinter.printerName();
    throw Exception("Tisk na \"" + target.toStdString() + "\" nelze zahájit.");
  }
  FSheet = 1;
}

void TPrinterCanvas::EndJob() {
  if (FPainter.isActive()) FPainter.end();
}

void TPrinterCanvas::AbortJob() {
  if (FPainter.isActive()) FPainter.end();
}

void TPrinterCanvas::NewSheet() {
  if (!FPrinter.newPage()) throw Exception("Tiskárna nepřijala další stranu.");
  ++FSheet;
}

std::int32_t TPrinterCanvas::PageWidth() const { return FPrinter.width(); }
std::int32_t TPrinterCanvas::PageHeight() const { return FPrinter.height(); }
std::int32_t TPrinterCanvas::XResolution() const { return FPrinter.logicalDpiX(); }

void TPrinterCanvas::SelectFont(const TFontSpec& font) {
  FPainter.setFont(QFont(PrintFont(font), &FPrinter));
  FPainter.setPen(QColor(static_cast<int>(font.Color & 0xFF), static_cast<int>((font.Color >> 8) & 0xFF),
                         static_cast<int>((font.Color >> 16) & 0xFF)));
}

std::int32_t TPrinterCanvas::TextWidth(std::string_view text) {
  return FPainter.fontMetrics().horizontalAdvance(FromDocument(text));
}

std::int32_t TPrinterCanvas::TextHeight(std::string_view text) {
  return text.empty() ? 0 : FPainter.fontMetrics().height();
}

void TPrinterCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  FPainter.drawText(QPoint(x, y + FPainter.fontMetrics().ascent()), FromDocument(text));
}
