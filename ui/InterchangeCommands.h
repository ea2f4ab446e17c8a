// "Soubor › Exportovat…" and "Soubor › Importovat…": the notebook out as a web page or a folder of
// Markdown files, and a folder or a CherryTree document in as a new, unsaved notebook.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

class IFileDialogs;
class IPrompts;
class TAppDocument;

class TInterchangeCommands {
 public:
  TInterchangeCommands(TAppDocument& document, IFileDialogs& dialogs, IPrompts& prompts)
      : FDocument(document), FDialogs(dialogs), FPrompts(prompts) {}

  // The window's part: its error box, its question about unsaved changes, opening a notebook
  // file as a new document without a file, and its status bar.
  std::function<void(const std::exception&)> ShowError;
  std::function<bool()> AskSaveChanges;
  std::function<void(const std::string& path)> OpenAsNew;
  std::function<void(const QString&)> ShowStatus;

  void FileExport();
  void FileImport();

 private:
  TAppDocument& FDocument;
  IFileDialogs& FDialogs;
  IPrompts& FPrompts;
};
