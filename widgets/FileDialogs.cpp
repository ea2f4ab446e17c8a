#include "FileDialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFileInfo>
#include <cstdlib>
#include <memory>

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

QString WithDocumentExt(const QString& path, int filterIndex) {
  const QStringList parts = QString::fromUtf8(DocumentFilter).split('|');
  QStringList own;  // ".zbd", ".cvd", ".txt"; empty for "all files"
  for (qsizetype i = 1; i < parts.size(); i += 2)
    own << (parts[i] == "*.*" ? QString() : parts[i].mid(1));
  const QString name = QFileInfo(path).fileName();
  for (const QString& ext : own)
    if (!ext.isEmpty() && name.size() > ext.size() && name.endsWith(ext, Qt::CaseInsensitive))
      return path;
  if (path.isEmpty() || filterIndex < 1 || filterIndex > own.size() ||
      own[filterIndex - 1].isEmpty())
    return WithDefaultExt(path, DocumentDefaultExt);
  return path + own[filterIndex - 1];
}

namespace {
// The extension is added before the dialog closes, so that its overwrite question is asked about
// the file that will really be written.
class TDocumentSaveDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  void accept() override {
    const QStringList files = selectedFiles();
    if (files.size() == 1) {
      const int index = static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
      const QString full = WithDocumentExt(files.first(), index);
      if (full != files.first()) selectFile(full);
    }
    QFileDialog::accept();
  }
};
}  // namespace

std::optional<TFileDialogChoice> TQtFileDialogs::OpenFile(const TFileDialogRequest& request) {
  return Run(request, false);
}

std::optional<TFileDialogChoice> TQtFileDialogs::SaveFile(const TFileDialogRequest& request) {
  return Run(request, true);
}

std::optional<TFileDialogChoice> TQtFileDialogs::Run(const TFileDialogRequest& request, bool save) {
  QStringList filters = request.NameFilters;
  const bool documents = filters.isEmpty();
  if (documents) filters = QtNameFilters(QString::fromUtf8(DocumentFilter));
  // Qt's default suffix would be the notebook's whatever type was chosen.
  std::unique_ptr<QFileDialog> own =
      documents && save ? std::make_unique<TDocumentSaveDialog>(FParent)
                        : std::make_unique<QFileDialog>(FParent);
  QFileDialog& dialog = *own;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (documents && !save) dialog.setDefaultSuffix(DocumentDefaultExt);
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

QFont FontDialogStart(const QFont& font) {
  // A family this system lacks would leave the dialog at its first entry; it starts at the
  // family the text is really shown in.
  QFont start = font;
  if (!QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive))
    start.setFamily(QFontInfo(font).family());
  // The dialog looks the font's style up by name ("Normal", "Bold Italic") and, when the family
  // calls it otherwise ("Book", "Oblique"), takes the family's first style, often an italic one.
  // It is given the family's own name of the style the font has: the same slant, the nearest
  // weight, and the plainest name among equals ("Book" before "Condensed").
  const QString family = start.family();
  QString best;
  int bestDistance = 0;
  for (const QString& style : QFontDatabase::styles(family)) {
    if (QFontDatabase::italic(family, style) != font.italic()) continue;
    const int distance = std::abs(QFontDatabase::weight(family, style) - font.weight());
    if (best.isEmpty() || distance < bestDistance ||
        (distance == bestDistance && style.size() < best.size())) {
      best = style;
      bestDistance = distance;
    }
  }
  if (!best.isEmpty()) start.setStyleName(best);
  return start;
}

std::optional<QFont> TQtFileDialogs::ChooseFont(const QFont& initial) {
  bool ok = false;
  QFont font = QFontDialog::getFont(&ok, FontDialogStart(initial), FParent);
  if (!ok) return std::nullopt;
  // The style travels as bold and italic from here on; a style name would outweigh them.
  font.setStyleName(QString());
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
