// The small progress window of a print job: the sheet being printed, no way to cancel.
#pragma once

#include <QDialog>

class QLabel;

class TPrintingForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintingForm(QWidget* parent = nullptr);
  QLabel* ProgressLabel;
  // "Tiskne se strana %d...", repainted at once: the job blocks the event loop meanwhile.
  void ShowPrintProgress(int sheet);
};
