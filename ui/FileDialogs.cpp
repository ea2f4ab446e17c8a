#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QStringList QtNameFilters(const QString& filter) {
  QStringList parts = filter.split('|');
  QStringList result;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    if (patterns == "*.*") patterns = "*";
    QString label = parts[i];
    // Qt reads the patterns from the parentheses; keep the caption and give Qt what it matches.
    int open = label.lastIndexOf('(');
    if (open >= 0) label = label.left(open).trimmed();
    result << QStringLiteral("%1 (%2)").arg(label, patterns);
  }
  return result;
}

QString WithDefaultExt(const QString& path, const QString& ext) {
  if (path.isEmpty() || ext.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + "." + ext;
}

std::optional<TFileDialogChoice> TQtFileDialogs::OpenFile(const TFileDialogRequest& request) {
  return Run(request, false);
}

std::optional<TFileDialogChoice> TQtFileDialogs::SaveFile(const TFileDialogRequest& request) {
  return Run(request, true);
}

std::optional<TFileDialogChoice> TQtFileDialogs::Run(const TFileDialogRequest& request, bool save) {
  QFileDialog dialog(FParent);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(DocumentDefaultExt);
  QStringList filters = QtNameFilters(QString::fromUtf8(DocumentFilter));
  dialog.setNameFilters(filters);
  int index = request.FilterIndex;
  if (index < 1 || index > filters.size()) index = 1;
  dialog.selectNameFilter(filters[index - 1]);
  if (!request.InitialDir.isEmpty() && QDir(request.InitialDir).exists())
    dialog.setDirectory(request.InitialDir);
  if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  TFileDialogChoice choice;
  choice.Path = QDir::toNativeSeparators(dialog.selectedFiles().first());
  choice.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (choice.FilterIndex < 1) choice.FilterIndex = index;
  return choice;
}
