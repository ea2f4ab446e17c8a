/*
 * Binds the print and page setup commands to the document and to its TPrintService, which the
 * constructor installs into the document. FilePrint runs the print dialog and copies its margins,
 * printer, range and copy count into the document. It asks for a file name when the PDF entry is
 * picked, takes the fonts from the two controls, and then calls Print. Page setup edits the
 * service's printer directly.
 */
#include "PrintCommands.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QSpinBox>
#include <QWidget>

#include "ZBPrintForm.h"
#include "widgets/FileDialogs.h"
#include "widgets/FontSettings.h"

TFontSpec PrintFontSpec(const QWidget* widget) {
  const QFont font = widget->font();
  TFontSpec wanted;
  wanted.Name = font.family().toStdString();
  wanted.Size = FontPoints(widget);
  wanted.Bold = font.bold();
  wanted.Italic = font.italic();
  wanted.Underline = font.underline();
  wanted.StrikeOut = font.strikeOut();
  wanted.Color = 0;  // paper is white, whatever the screen shows
  return wanted;
}

TPrintCommands::TPrintCommands(TAppDocument& document, TRegistry& registry, IFileDialogs& dialogs,
                               QWidget* window)
    : FDocument(document), FRegistry(registry), FDialogs(dialogs), FWindow(window) {
  FService.SetProgressParent(window, true);
  FService.Install(document);
}

void TPrintCommands::FilePrint() {
  TPrintForm dialog(FRegistry, TPrintService::PrinterNames(), FService.CurrentPrinterIndex(), FWindow);
  // A cancelled dialog leaves the document as it was.
  if (dialog.exec() != QDialog::Accepted) return;
  FDocument.LeftMargin = dialog.LeftMarginUpDown->value();
  FDocument.RightMargin = dialog.RightMarginUpDown->value();
  FDocument.TopMargin = dialog.TopMarginUpDown->value();
  FDocument.BottomMargin = dialog.BottomMarginUpDown->value();
  FDocument.PrinterIndex = dialog.PrintersCombo->currentIndex();
  FDocument.PrintRange = dialog.WhatToPrintIndex();
  FDocument.Copies = dialog.CopyCountUpDown->value();
  if (FDocument.PrinterIndex == TPrintService::PdfIndex()) {
    TFileDialogRequest request;
    // The first time, beside the document.
    request.InitialDir = dialog.PdfFolder.isEmpty()
                             ? QFileInfo(QString::fromStdString(FDocument.FileName())).absolutePath()
                             : dialog.PdfFolder;
    request.FileName = QString::fromStdString(FDocument.DisplayName()) + ".pdf";
    request.NameFilters = {QString::fromUtf8("dokumenty PDF (*.pdf)")};
    const std::optional<TFileDialogChoice> choice = FDialogs.SaveFile(request);
    // Cancelling the file choice cancels the print, but the settings copied above stay in the
    // document.
    if (!choice) return;
    const QString path = WithDefaultExt(choice->Path, "pdf");
    dialog.PdfFolder = QFileInfo(path).absolutePath();
    FService.SetPdfFileName(path);
  }
  // A QPointer reads null once its widget is gone, and the document's font then stays as it was.
  if (TitleControl) FDocument.TitleFont = PrintFontSpec(TitleControl);
  if (TextControl) FDocument.TextFont = PrintFontSpec(TextControl);
  try {
    FDocument.Print();
  } catch (const std::exception& error) {
    // Without a handler, the error goes on to the caller.
    if (!ShowError) throw;
    ShowError(error);
  }
}

void TPrintCommands::FilePrintSetup() {
  QPageSetupDialog setup(&FService.Printer(), FWindow);
  setup.exec();
}
