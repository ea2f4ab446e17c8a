// The "Možnosti" dialog: seven pages of options picked from a list on the left. It only shows and
// checks values; the main window fills it and takes the values back (OptionsRunner).
#pragma once

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QStringList>
#include <memory>

#include "widgets/FileDialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class IShell;
class SettingsStore;
class TRegistry;
class THotKeyEdit;

// A small sunken panel showing a colour; a click, or Space or Enter while it has the focus, asks
// for another. Screen readers see a button that names the colour.
class TColorSwatch : public QFrame {
  Q_OBJECT

 public:
  explicit TColorSwatch(QWidget* parent = nullptr);
  QColor Color() const { return FColor; }
  void SetColor(const QColor& color);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor FColor = Qt::black;
};

// The picture chooser's filters, in Qt's form.
QStringList PictureNameFilters();
// "Courier New, 10 bodů, tučné".
QString FontDescription(const QFont& font);

class TOptionsForm : public QDialog {
  Q_OBJECT

 public:
  enum TPage { EditorPage, TreePage, PanelPage, StartupPage, ShortcutsPage, TrayPage, MiscPage };
  static constexpr int ClientWidth = 502, ClientHeight = 256;
  static constexpr int ContainerWidth = 334;

  // The dialog keeps its colours and picture folder in its own store, read from the registry now
  // and written back when the dialog goes.
  TOptionsForm(TRegistry& registry, IFileDialogs& dialogs, IShell& shell, QWidget* parent = nullptr);
  ~TOptionsForm() override;

  bool TrayOptionsMode = false;

  QListWidget* PageList = nullptr;
  QWidget* ContainerPanel = nullptr;
  QStackedWidget* Notebook = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr;
  // Editor
  QLabel* EditorFontPanel = nullptr;
  QPushButton* ChangeEdiorFontBtn = nullptr;
  QCheckBox *WordWrapCheck = nullptr, *ListAutoCompleteCheck = nullptr;
  // Tree
  QLabel* TreeFontPanel = nullptr;
  QPushButton* ChangeTreeFontBtn = nullptr;
  QCheckBox *LowIconsCheck = nullptr, *ConfirmPageDeletionCheck = nullptr,
            *ConfirmFolderDeletionCheck = nullptr, *ChangeFocusOnEditCheck = nullptr,
            *ChangeFocusOnClickCheck = nullptr;
  // Top panel
  QLabel* PanelFontPanel = nullptr;
  QPushButton* ChangePanelFontBtn = nullptr;
  QCheckBox* ShowLogoCheck = nullptr;
  QRadioButton *OneColorRadio = nullptr, *GradientRadio = nullptr, *BitmapRadio = nullptr;
  TColorSwatch *OneColorPanel = nullptr, *GradientPanel1 = nullptr, *GradientPanel2 = nullptr;
  QLineEdit* BitmapFileNameEdit = nullptr;
  QPushButton* BitmapFileNameBtn = nullptr;
  // Start-up
  QRadioButton *CreateNewRadio = nullptr, *ShowDlgRadio = nullptr, *OpenMRURadio = nullptr,
               *OpenFileRadio = nullptr;
  QLineEdit* FileNameEdit = nullptr;
  QPushButton* FileNameBtn = nullptr;
  // Shortcuts
  QLineEdit* ShortcutTextEdit[5] = {};
  // ZaboTray
  QCheckBox* RunZaboTrayCheck = nullptr;
  THotKeyEdit* ZaboTrayHotKey = nullptr;
  // Miscellaneous: each spin box is the edit and its up-down control in one.
  QSpinBox* UndoLimitUpDown = nullptr;
  QCheckBox *ResetUndoAfterSaveCheck = nullptr, *AutoSaveCheck = nullptr;
  QSpinBox* AutoSaveTimeoutUpDown = nullptr;

  // The fonts the three font dialogs carry while the dialog is open.
  QFont EditorFontDlg, TreeFontDlg, PanelFontDlg;
  // The start-up file chooser starts where the main window's open dialog does.
  TFileDialogRequest OpenDlg;

  // The spin boxes' values, a number typed outside the range brought into it.
  int UndoLimit() const;
  int AutoSaveTimeout() const;

  void PageListClick();
  void ChangeEdiorFontBtnClick();
  void ChangeTreeFontBtnClick();
  void ChangePanelFontBtnClick();
  void ColorPanelClick(TColorSwatch* swatch);
  void BackgroundRadioClick();
  void BitmapFileNameBtnClick();
  void StartupClick();
  void FileNameBtnClick();
  void AutoSaveCheckClick();
  void RunZaboTrayCheckClick();
  void HelpBtnClick();
  void UpdateBackgroundControls();
  void UpdateStartupControls();
  void UpdateAutoSaveControls();
  void UpdateTrayControls();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  QWidget* CreateEditorPage();
  QWidget* CreateTreePage();
  QWidget* CreatePanelPage();
  QWidget* CreateStartupPage();
  QWidget* CreateShortcutsPage();
  QWidget* CreateTrayPage();
  QWidget* CreateMiscPage();
  void FormCreate();
  void FormShow();
  void RunFontDialog(QFont& font, QLabel* panel);
  // Enables the control (an edit gets the window colour, a disabled one the button face) and
  // focuses it when asked and its page is the one showing in the visible dialog.
  void Enable(QWidget* control, bool on, bool focus = false, int page = -1);

  IFileDialogs& FDialogs;
  IShell& FShell;
  std::unique_ptr<SettingsStore> FStore;
  QStringList FCustomColors;
  QString FPictureDir;
  int FPictureFilterIndex = 7;
};
