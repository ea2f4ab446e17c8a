// The document's print operation on the application's printer: the printer chosen by index (the
// system's printers, then "PDF"), the progress window, the layout on a printer canvas.
#pragma once

#include <QPrinter>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class TAppDocument;

class TPrintService {
 public:
  TPrintService() = default;
  TPrintService(const TPrintService&) = delete;
  TPrintService& operator=(const TPrintService&) = delete;

  // The application's current printer; what the page setup dialog changes applies to later jobs.
  // Made when first asked for: asking the system for its printers loads the print system's
  // libraries and may wait on its server, which a window that never prints should not pay at
  // its start.
  QPrinter& Printer();
  // The system's printers, then always "PDF".
  static QStringList PrinterNames();
  static int PdfIndex();
  // The index of the current printer in PrinterNames().
  int CurrentPrinterIndex();
  // The file a job on the "PDF" entry writes into.
  void SetPdfFileName(const QString& fileName) { FPdfFileName = fileName; }

  // The progress window's owner; without one (a script) no progress window is shown.
  void SetProgressParent(QWidget* parent, bool show) {
    FProgressParent = parent;
    FShowProgress = show;
  }
  // Selects the document's PrinterIndex and prints its print settings' selection. Errors
  // propagate; the job and the progress window are closed first.
  void Print(TAppDocument& document);
  // Installs Print as the document's print operation.
  void Install(TAppDocument& document);

 private:
  void SelectPrinter(int index);

  std::unique_ptr<QPrinter> FPrinter;
  QString FPdfFileName;
  QWidget* FProgressParent = nullptr;
  bool FShowProgress = false;
};
