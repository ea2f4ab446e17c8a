// Shortcuts on the number row (Alt+1 … Alt+5 and any other) go by the key, whatever the layout:
// the Czech layout gives "+ ě š č ř …" there without Shift, so the toolkit sees Alt+ě, which no
// shortcut names, where the user pressed Alt+2.
#pragma once

#include <QObject>
#include <optional>

class QKeyEvent;

// The digit of the number-row key that was pressed, by its place on the keyboard; nothing for
// any other key, and where the platform does not say which key it was.
std::optional<int> NumberRowDigit(const QKeyEvent& event);

// On the application: a key press with Ctrl or Alt on the number row that no shortcut took by
// the layout's character is offered to the shortcuts again as the digit. Lives as long as its
// parent.
class TNumberRowKeys : public QObject {
 public:
  explicit TNumberRowKeys(QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QEvent* FOffered = nullptr;  // the digit's key press while it is offered
  bool FReturned = false;      // no shortcut took it
};
