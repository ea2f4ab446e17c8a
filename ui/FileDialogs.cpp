#include "FileDialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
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
  QStringList filters = request.NameFilters;
  if (filters.isEmpty()) {
    dialog.setDefaultSuffix(DocumentDefaultExt);
    filters = QtNameFilters(QString::fromUtf8(DocumentFilter));
  }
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

std::optional<QFont> TQtFileDialogs::ChooseFont(const QFont& initial) {
  // A family this system lacks would leave the dialog at its first entry; it starts at the
  // family the text is really shown in.
  QFont start = initial;
  if (!QFontDatabase::families().contains(initial.family(), Qt::CaseInsensitive))
    start.setFamily(QFontInfo(initial).family());
  bool ok = false;
  QFont font = QFontDialog::getFont(&ok, start, FParent);
  if (!ok) return std::nullopt;
  return font;
}

std::optional<QColor> TQtFileDialogs::ChooseColor(const QColor& initial, QStringList& customColors) {
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    QColorDialog::setCustomColor(
        i, i < customColors.size() ? QColor(customColors[i]) : QColor(Qt::white));
  QColor color = QColorDialog::getColor(initial, FParent);
  customColors.clear();
  for (int i = 0; i < QColorDialog::customCount(); ++i)
    customColors << QColorDialog::customColor(i).name();
  if (!color.isValid()) return std::nullopt;
  return color;
}
