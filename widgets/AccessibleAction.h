// A custom-drawn widget that a click acts on (a colour swatch, the panel's logo) is shown to screen
// readers as a control of the given role with a press action that does what the click does.
#pragma once

#include <QAccessible>
#include <QObject>
#include <functional>

class QWidget;

class TAccessibleAction : public QObject {
  Q_OBJECT

 public:
  QAccessible::Role Role;
  std::function<void()> Press;
  // Extra words after the name (the colour a swatch shows); empty: none.
  std::function<QString()> Description;

  TAccessibleAction(QWidget* widget, QAccessible::Role role, std::function<void()> press);
};

// Attaches the role and the press action to the widget (its accessible name is set as usual);
// call it before anything asks for the widget's accessible interface.
TAccessibleAction* SetAccessibleAction(QWidget* widget, QAccessible::Role role,
                                       std::function<void()> press);

// A spin box's own edit holds the focus and is what a screen reader reads out: every spin box in
// the widget lends its edit its name (its own, or its label's). Call once the labels are set.
void NameSpinBoxEdits(QWidget* widget);

// Names a control that has no label of its own after the caption shown beside it (a radio
// button's, a check box's or a label's text), its mnemonic '&' dropped.
void NameAfter(QWidget* widget, const QString& caption);

// The toolkit tells assistive tools every character typed into a line edit, also into one that
// hides what it holds: a screen reader would then speak a password aloud. Once this is called,
// those messages carry what the field shows instead ('*' for each character, nothing where the
// field shows nothing). Call it before the first such field is shown; it wraps whatever handler
// is installed then, and does nothing while its own is.
void HideHiddenTextFromAssistiveTools();
