// The small progress window of a print job: the sheet being printed, no way to cancel.
#pragma once

#include <QDialog>

class QLabel;

// While it exists, the job's window takes no input: the layout walks the document between the
// repaints of this window, so nothing may change, replace or close the document meanwhile.
class TPrintingForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintingForm(QWidget* parent = nullptr);
  ~TPrintingForm() override;
  QLabel* ProgressLabel;
  // "Tiskne se strana %d...", repainted at once: the job blocks the event loop meanwhile.
  void ShowPrintProgress(int sheet);

  // The job ends the window; Escape and the window manager's close do not.
  void reject() override {}

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};
