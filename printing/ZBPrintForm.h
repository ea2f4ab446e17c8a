// The print dialog "Tisk": printer, what to print, copies, and the page layout part with the
// four margins, which opens below the buttons.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QPushButton;
class QSpinBox;
class QWidget;
class SettingsStore;
class TRegistry;

class TPrintForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int ClientWidth = 296;
  static constexpr int CollapsedHeight = 128;
  static constexpr int OpenHeight = 352;

  // printers: the entries of PrintersCombo; current: the one selected when the dialog shows.
  TPrintForm(TRegistry& registry, QStringList printers, int current, QWidget* parent = nullptr);
  ~TPrintForm() override;

  QComboBox* PrintersCombo;
  QGroupBox* WhatToPrintGroup;
  QButtonGroup* WhatToPrint;
  QSpinBox* CopyCountUpDown;
  QPushButton *PageLayoutBtn, *OkBtn, *CancelBtn;
  QFrame* MarginsPanel;
  QSpinBox *TopMarginUpDown, *BottomMarginUpDown, *LeftMarginUpDown, *RightMarginUpDown;

  // The folder the PDF file was last written to, kept in the dialog's settings.
  QString PdfFolder;

  // The choice of "Tisknout": 0 the whole file, 1 the active page.
  int WhatToPrintIndex() const;
  void PageLayoutBtnClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void CreateControls();
  void FormCreate();
  void FormShow();
  QSpinBox* AddMargin(QWidget* parent, const char* caption, const char* name, int x, int y);

  std::unique_ptr<SettingsStore> FStore;
  QStringList FPrinters;
  int FCurrentPrinter;
};
