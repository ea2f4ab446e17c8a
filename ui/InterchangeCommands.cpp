#include "InterchangeCommands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>

#include "core/AppDocument.h"
#include "interchange/HtmlExport.h"
#include "interchange/Import.h"
#include "interchange/InterchangeText.h"
#include "interchange/MarkdownExport.h"
#include "widgets/FileDialogs.h"

namespace {

// The file dialogs' entries: the chosen entry picks the format when the name does not.
const QStringList ExportFilters = {QStringLiteral("webová stránka (*.html)"),
                                   QStringLiteral("složka se soubory Markdown (*.md)")};
const QStringList ImportFilters = {
    QStringLiteral("složka s poznámkami: vyberte v ní kterýkoli soubor (*.md *.txt)"),
    QStringLiteral("dokumenty CherryTree (*.ctd *.ctb)"),
    QStringLiteral("všechny soubory (*.*)")};

class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The notebook's name without folder and extension, as the export's title.
std::string Title(const TAppDocument& document) {
  if (!document.HasFile()) return UntitledFileName;
  return QFileInfo(QString::fromStdString(document.FileName())).completeBaseName().toStdString();
}

}  // namespace

void TInterchangeCommands::FileExport() {
  TFileDialogRequest request;
  request.NameFilters = ExportFilters;
  request.FileName = QString::fromStdString(Title(FDocument)) + ".html";
  if (FDocument.HasFile())
    request.InitialDir = QFileInfo(QString::fromStdString(FDocument.FileName())).absolutePath();
  std::optional<TFileDialogChoice> choice = FDialogs.SaveFile(request);
  if (!choice) return;
  QString path = choice->Path;
  const QString suffix = QFileInfo(path).suffix().toLower();
  bool markdown = suffix == "md" || (suffix != "html" && suffix != "htm" && choice->FilterIndex == 2);
  // A Markdown export is a folder: the name chosen for it is the folder's, without ".md".
  if (markdown && suffix == "md") path.chop(3);
  if (!markdown && suffix.isEmpty()) path += ".html";
  // The export holds the notes as plain text: a locked notebook's reader is told first.
  if (FDocument.Locked() &&
      FPrompts.MessageBox("Export „" + QFileInfo(path).fileName().toStdString() +
                              "“ nebude zamčený heslem a kdokoli si ho přečte. Přesto exportovat?",
                          "Zabo", TMsgIcon::Warning, TMsgButtons::YesNo) != TMsgResult::Yes)
    return;
  try {
    TWaitCursor wait;
    if (markdown)
      ExportMarkdown(FDocument, path.toStdString(), Title(FDocument));
    else
      ExportHtml(FDocument, path.toStdString(), Title(FDocument));
  } catch (const std::exception& error) {
    ShowError(error);
    return;
  }
  ShowStatus(QStringLiteral("Dokument byl exportován do %1.").arg(QDir::toNativeSeparators(path)));
}

void TInterchangeCommands::FileImport() {
  if (!AskSaveChanges()) return;
  TFileDialogRequest request;
  request.NameFilters = ImportFilters;
  std::optional<TFileDialogChoice> choice = FDialogs.OpenFile(request);
  if (!choice) return;
  const QFileInfo chosen(choice->Path);
  const QString suffix = chosen.suffix().toLower();
  // A file dialog picks files; a Markdown or text file stands for the folder it lies in.
  const std::string source = (suffix == "md" || suffix == "txt" || suffix == "markdown")
                                 ? chosen.absolutePath().toStdString()
                                 : chosen.filePath().toStdString();
  try {
    TImportReport report;
    QTemporaryDir temporary;
    if (!temporary.isValid())
      throw EInterchangeError("Dočasnou složku nelze vytvořit: " +
                              temporary.errorString().toStdString());
    const std::string notebook = temporary.filePath(QStringLiteral("import.zbd")).toStdString();
    {
      TWaitCursor wait;
      // Read apart from the window's document, so a failure leaves that as it was; the window
      // then opens the result the way it opens any notebook.
      TAppDocument imported;
      report = ImportNotebook(source, imported);
      imported.SetFileName(notebook);
      imported.SaveDocument();
    }
    OpenAsNew(notebook);
    if (report.LostCharacters > 0) ShowStatus(QString::fromStdString(report.LostSentence()));
    const std::string notes = report.Summary(false);
    if (!notes.empty())
      FPrompts.MessageBox("Import nepřevzal vše:\n" + notes, "Zabo", TMsgIcon::Warning,
                          TMsgButtons::Ok);
  } catch (const std::exception& error) {
    ShowError(error);
  }
}
