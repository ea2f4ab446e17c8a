#include "DocInterchange.h"

#include <QCoreApplication>
#include <filesystem>
#include <iostream>
#include <memory>

#include "common/Utf8Locale.h"
#include "core/AppDocument.h"
#include "interchange/HtmlExport.h"
#include "interchange/Import.h"
#include "interchange/MarkdownExport.h"

int ExportCommand(const std::vector<std::string>& files, const std::string& format,
                  TAppDocument& document) {
  if (files.size() != 2 || (format != "html" && format != "markdown")) return -1;
  try {
    document.SetFileName(files[0]);
    document.LoadDocument();
    const std::string title = std::filesystem::path(files[0]).stem().string();
    if (format == "html")
      ExportHtml(document, files[1], title);
    else
      ExportMarkdown(document, files[1], title);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}

int ImportCommand(const std::vector<std::string>& files, TAppDocument& document, int argc,
                  char** argv) {
  if (files.size() != 2) return -1;
  // The SQLite driver is a plugin, found through the application object.
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) {
    UseUtf8CharacterType();
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  try {
    const TImportReport report = ImportNotebook(files[0], document);
    document.SetFileName(files[1]);
    document.SaveDocument();
    std::cerr << report.Summary();
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
