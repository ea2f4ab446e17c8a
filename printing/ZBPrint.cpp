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

TPrintService::TPrintService() {
  // With no system printer the job goes to a PDF file on the locale's paper.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    FPrinter.setOutputFormat(QPrinter::PdfFormat);
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    FPrinter.setPageSize(QPageSize(letter ? QPageSize::Letter : QPageSize::A4));
  }
}

QStringList TPrintService::PrinterNames() {
  QStringList names = QPrinterInfo::availablePrinterNames();
  names << QStringLiteral("PDF");
  return names;
}

int TPrintService::PdfIndex() { return static_cast<int>(QPrinterInfo::availablePrinterNames().size()); }

int TPrintService::CurrentPrinterIndex() const {
  if (FPrinter.outputFormat() == QPrinter::PdfFormat) return PdfIndex();
  const int index = static_cast<int>(QPrinterInfo::availablePrinterNames().indexOf(FPrinter.printerName()));
  return index >= 0 ? index : PdfIndex();
}

void TPrintService::SelectPrinter(int index) {
  const QStringList printers = QPrinterInfo::availablePrinterNames();
  if (index < 0) index = CurrentPrinterIndex();
  if (index < printers.size()) {
    FPrinter.setOutputFormat(QPrinter::NativeFormat);
    FPrinter.setPrinterName(printers[index]);
    return;
  }
  if (index > printers.size()) throw Exception("Vybraná tiskárna není platná.");
  if (FPdfFileName.isEmpty()) throw Exception("Není zadán soubor PDF.");
  if (FPrinter.outputFormat() != QPrinter::PdfFormat) {
    // The page chosen for a system printer carries over to the file.
    const QPageLayout layout = FPrinter.pageLayout();
    FPrinter.setOutputFormat(QPrinter::PdfFormat);
    FPrinter.setPageLayout(layout);
  }
  FPrinter.setOutputFileName(FPdfFileName);
}

void TPrintService::Print(TAppDocument& document) {
  std::unique_ptr<TPrintingForm> progress;
  if (FShowProgress) {
    progress = std::make_unique<TPrintingForm>(FProgressParent);
    progress->show();
    progress->ShowPrintProgress(0);
  }
  SelectPrinter(document.PrinterIndex);
  TPrinterCanvas canvas(FPrinter);
  TPrintLayout layout(document, canvas, [&progress](std::int32_t sheet) {
    if (progress) progress->ShowPrintProgress(sheet);
  });
  layout.Run();
}

void TPrintService::Install(TAppDocument& document) {
  document.PrintHandler = [this](TAppDocument& printed) { Print(printed); };
}
