// The open and save dialogs behind an interface, so the window's file commands can be driven
// without a person choosing files.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The document filter in the "description|pattern|description|pattern" form the settings and the
// menus share; the entries are chosen by their 1-based position.
inline constexpr const char* DocumentFilter =
    "dokumenty programu Zabo (*.zbd)|*.zbd|dokumenty Corvelu (*.cvd)|*.cvd|textové soubory (*.txt)|*.txt|"
    "všechny soubory (*.*)|*.*";
inline constexpr const char* DocumentDefaultExt = "zbd";

struct TFileDialogRequest {
  QString InitialDir;
  QString FileName;     // proposed name, without directory
  int FilterIndex = 1;  // 1-based
  // Qt's name filters ("bitmapy (*.bmp)"); empty: the document filter with its extension.
  QStringList NameFilters;
};

struct TFileDialogChoice {
  QString Path;
  int FilterIndex = 1;  // the entry the user ended with
};

class IFileDialogs {
 public:
  virtual ~IFileDialogs() = default;
  // Nothing when the user cancels.
  virtual std::optional<TFileDialogChoice> OpenFile(const TFileDialogRequest& request) = 0;
  // Asks before overwriting an existing file.
  virtual std::optional<TFileDialogChoice> SaveFile(const TFileDialogRequest& request) = 0;
  // The font and colour dialogs; a service that offers none behaves as if the user cancelled.
  virtual std::optional<QFont> ChooseFont(const QFont& initial) { return std::nullopt; }
  // The custom colours are the dialog's sixteen slots as "#rrggbb" texts, updated in place.
  virtual std::optional<QColor> ChooseColor(const QColor& initial, QStringList& customColors) {
    return std::nullopt;
  }
};

// The filter turned into Qt's name filters ("dokumenty programu Zabo (*.zbd)"); "*.*" means every file.
QStringList QtNameFilters(const QString& filter);
// The file name with the default extension added when it has none.
QString WithDefaultExt(const QString& path, const QString& ext);
// The name a notebook is saved under when the document filter's entry filterIndex (1-based) was
// chosen: a name that does not end with one of the program's extensions gets that entry's
// ("Zápisník č. 1" is no name with an extension " 1"); with "all files" only a name without any
// extension gets the default one.
QString WithDocumentExt(const QString& path, int filterIndex);

// The font the font dialog starts at: the font itself, in the family it is shown in when its
// own is missing, with the style as that family names it, so that OK without a change keeps it.
QFont FontDialogStart(const QFont& font);

class TQtFileDialogs : public IFileDialogs {
 public:
  explicit TQtFileDialogs(QWidget* parent) : FParent(parent) {}
  std::optional<TFileDialogChoice> OpenFile(const TFileDialogRequest& request) override;
  std::optional<TFileDialogChoice> SaveFile(const TFileDialogRequest& request) override;
  std::optional<QFont> ChooseFont(const QFont& initial) override;
  std::optional<QColor> ChooseColor(const QColor& initial, QStringList& customColors) override;

 private:
  std::optional<TFileDialogChoice> Run(const TFileDialogRequest& request, bool save);
  QWidget* FParent;
};
