// The main window's printing commands: "Tisk..." (the print dialog, then the job) and
// "Nastavení tisku..." (the page setup of the current printer). The window wires them in.
#pragma once

#include <QPointer>
#include <exception>
#include <functional>

#include "ZBPrint.h"
#include "core/AppDocument.h"

class IFileDialogs;
class QWidget;
class TRegistry;

// A widget's font as the printer font of an entry: same family, points and style, in black.
TFontSpec PrintFontSpec(const QWidget* widget);

class TPrintCommands {
 public:
  // Installs the print operation into the document.
  TPrintCommands(TAppDocument& document, TRegistry& registry, IFileDialogs& dialogs,
                 QWidget* window);

  // The controls whose fonts go to paper: the title panel's and the editor's.
  QPointer<QWidget> TitleControl, TextControl;
  std::function<void(const std::exception&)> ShowError;

  void FilePrint();
  void FilePrintSetup();
  TPrintService& Service() { return FService; }

 private:
  TAppDocument& FDocument;
  TRegistry& FRegistry;
  IFileDialogs& FDialogs;
  QWidget* FWindow;
  TPrintService FService;
};
