#include "ZBPrint.h"

#include <QLocale>
#include <QPageSize>
#include <QPrinterInfo>
#include <memory>

#include "PrintLayout.h"
#include "PrinterCanvas.h"
#include "ZBPrintingForm.h"
#include "core/AppDocument.h"
#include "core/SysErrors.h"

QPrinter& TPrintService::Printer() {
  if (FPrinter) return *FPrinter;
  FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // With no system printer the job goes to a PDF file on the locale's paper.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    FPrinter->setOutputFormat(QPrinter::PdfFormat);
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    FPrinter->setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
  }
  return *FPrinter;
}

QStringList TPrintService::PrinterNames() {
  QStringList names = QPrinterInfo::availablePrinterNames();
  names << QStringLiteral("PDF");
  return names;
}

int TPrintService::PdfIndex() { return static_cast<int>(QPrinterInfo::availablePrinterNames().size()); }

int TPrintService::CurrentPrinterIndex() {
  QPrinter& printer = Printer();
  if (printer.outputFormat() == QPrinter::PdfFormat) return PdfIndex();
  const int index = static_cast<int>(QPrinterInfo::availablePrinterNames().indexOf(printer.printerName()));
  return index >= 0 ? index : PdfIndex();
}

void TPrintService::SelectPrinter(int index) {
  const QStringList printers = QPrinterInfo::availablePrinterNames();
  if (index < 0) index = CurrentPrinterIndex();
  QPrinter& printer = Printer();
  if (index < printers.size()) {
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(printers[index]);
    return;
  }
  if (index > printers.size()) throw Exception("Vybraná tiskárna není platná.");
  if (FPdfFileName.isEmpty()) throw Exception("Není zadán soubor PDF.");
  if (printer.outputFormat() != QPrinter::PdfFormat) {
    // The page chosen for a system printer carries over to the file.
    const QPageLayout layout = printer.pageLayout();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(layout);
  }
  printer.setOutputFileName(FPdfFileName);
}

void TPrintService::Print(TAppDocument& document) {
  std::unique_ptr<TPrintingForm> progress;
  if (FShowProgress) {
    progress = std::make_unique<TPrintingForm>(FProgressParent);
    progress->show();
    progress->ShowPrintProgress(0);
  }
  SelectPrinter(document.PrinterIndex);
  TPrinterCanvas canvas(Printer());
  TPrintLayout layout(document, canvas, [&progress](std::int32_t sheet) {
    if (progress) progress->ShowPrintProgress(sheet);
  });
  layout.Run();
}

void TPrintService::Install(TAppDocument& document) {
  document.PrintHandler = [this](TAppDocument& printed) { Print(printed); };
}
