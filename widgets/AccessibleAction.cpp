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

namespace {

QAccessible::UpdateHandler ToolkitUpdateHandler = nullptr;

void HidingUpdateHandler(QAccessibleEvent* event);

// On to where the toolkit would have sent it: a handler installed before ours, or else the
// platform's bridge, which the toolkit reaches only while no handler is installed.
void PassOn(QAccessibleEvent* event) {
  if (ToolkitUpdateHandler) {
    ToolkitUpdateHandler(event);
    return;
  }
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&HidingUpdateHandler);
}

// What a field that hides its text shows of `text`, as its accessible value does.
QString Shown(const QLineEdit* edit, const QString& text) {
  return edit->echoMode() == QLineEdit::NoEcho ? QString() : QString(text.size(), QLatin1Char('*'));
}

// An insertion or a removal passed on with its text as the field shows it.
template <class Event>
void PassHidden(const QLineEdit* edit, QAccessibleEvent* event, QString (Event::*text)() const) {
  const auto* changed = static_cast<Event*>(event);
  Event hidden(event->object(), changed->changePosition(), Shown(edit, (changed->*text)()));
  PassOn(&hidden);
}

void HidingUpdateHandler(QAccessibleEvent* event) {
  const auto* edit = qobject_cast<const QLineEdit*>(event->object());
  if (!edit || edit->echoMode() == QLineEdit::Normal) {
    PassOn(event);
    return;
  }
  switch (event->type()) {
    case QAccessible::TextInserted:
      PassHidden(edit, event, &QAccessibleTextInsertEvent::textInserted);
      return;
    case QAccessible::TextRemoved:
      PassHidden(edit, event, &QAccessibleTextRemoveEvent::textRemoved);
      return;
    case QAccessible::TextUpdated: {
      const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
      QAccessibleTextUpdateEvent hidden(event->object(), updated->changePosition(),
                                        Shown(edit, updated->textRemoved()),
                                        Shown(edit, updated->textInserted()));
      PassOn(&hidden);
      return;
    }
    default:
      PassOn(event);
  }
}

}  // namespace

void HideHiddenTextFromAssistiveTools() {
  // On top of whatever handles the messages now, unless that is this one already.
  const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(&HidingUpdateHandler);
  if (current != &HidingUpdateHandler) ToolkitUpdateHandler = current;
}
