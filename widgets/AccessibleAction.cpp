#include "AccessibleAction.h"

#include <QAccessibleWidget>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

class TActionAccessible : public QAccessibleWidget {
 public:
  TActionAccessible(QWidget* widget, TAccessibleAction* action)
      : QAccessibleWidget(widget, action->Role), FAction(action) {}

  QAccessible::Role role() const override { return FAction->Role; }

  QString text(QAccessible::Text t) const override {
    // A label that acts as a link is named by its text.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      if (auto* label = qobject_cast<QLabel*>(widget())) return label->text();
    if (t == QAccessible::Description && FAction->Description &&
        widget()->accessibleDescription().isEmpty())
      return FAction->Description();
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override {
    return widget()->isEnabled() ? QStringList{pressAction()} : QStringList();
  }

  void doAction(const QString& name) override {
    if (name == pressAction() && widget()->isEnabled() && FAction->Press) FAction->Press();
  }

 private:
  TAccessibleAction* FAction;
};

}  // namespace

TAccessibleAction::TAccessibleAction(QWidget* widget, QAccessible::Role role,
                                     std::function<void()> press)
    : QObject(widget), Role(role), Press(std::move(press)) {
  // Registered for the widget at once, ahead of what the toolkit would make for its class; the
  // toolkit deletes it with the widget.
  QAccessible::registerAccessibleInterface(new TActionAccessible(widget, this));
}

TAccessibleAction* SetAccessibleAction(QWidget* widget, QAccessible::Role role,
                                       std::function<void()> press) {
  auto* existing =
      widget->findChild<TAccessibleAction*>(QString(), Qt::FindDirectChildrenOnly);
  if (!existing) return new TAccessibleAction(widget, role, std::move(press));
  existing->Role = role;
  existing->Press = std::move(press);
  return existing;
}

void NameSpinBoxEdits(QWidget* widget) {
  for (QAbstractSpinBox* box : widget->findChildren<QAbstractSpinBox*>()) {
    auto* edit = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    if (edit && iface && edit->accessibleName().isEmpty())
      edit->setAccessibleName(iface->text(QAccessible::Name));
  }
}

void NameAfter(QWidget* widget, const QString& caption) {
  QString name;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // "&&" shows one "&"; a lone one marks the mnemonic.
    if (caption[i] == QLatin1Char('&') && ++i == caption.size()) break;
    name += caption[i];
  }
  widget->setAccessibleName(name);
}
