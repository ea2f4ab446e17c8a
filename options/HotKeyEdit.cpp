#include "HotKeyEdit.h"

#include <QKeyEvent>
#include <QKeySequence>

#include "common/HotKeys.h"

const QString THotKeyEdit::RefusedHint =
    QStringLiteral("Tuto klávesu nelze použít, zvolte jinou");

namespace {
QString ModifierText(bool shift, bool ctrl, bool alt) {
  QString text;
  if (ctrl) text += "Ctrl + ";
  if (shift) text += "Shift + ";
  if (alt) text += "Alt + ";
  return text;
}

// Enter, Escape, Tab and Shift+Tab on their own confirm, cancel and leave the dialog; taken as
// the hot key they would leave the keyboard no way out of the box, and grab these keys for the
// whole display.
bool IsDialogKey(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
      return mods == Qt::NoModifier;
    case Qt::Key_Backtab:
      return mods == Qt::ShiftModifier;
    default:
      return false;
  }
}

bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_Super_L ||
         key == Qt::Key_Super_R;
}
}  // namespace

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent) {
  setReadOnly(true);
  setContextMenuPolicy(Qt::NoContextMenu);
  ShowValue();
}

QString THotKeyEdit::HotKeyText(std::int32_t code) {
  if (code == 0) return QStringLiteral("Žádná");
  std::optional<HotKeys::THotKey> key = HotKeys::HotKeyFromCode(code);
  if (!key) return QString::number(code);
  HotKeys::TKeyEntry entry = *HotKeys::KeyOf(key->VirtualKey);
  QString name = QKeySequence(entry.QtKey).toString(QKeySequence::NativeText);
  if (entry.Keypad) name = "Num " + name;
  return ModifierText(key->Shift, key->Ctrl, key->Alt) + name;
}

void THotKeyEdit::SetHotKey(std::int32_t code) {
  FHotKey = code;
  ShowValue();
}

void THotKeyEdit::ShowValue() {
  setText(HotKeyText(FHotKey));
}

bool THotKeyEdit::event(QEvent* event) {
  // Tab with Ctrl or Alt is a key the hot key may use, not a move to the next control.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !IsDialogKey(*key)) {
      keyPressEvent(key);
      return true;
    }
  }
  return QLineEdit::event(event);
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event) {
  if (IsDialogKey(*event)) {
    // Left to the dialog: its default button, Storno, or the next control.
    ShowValue();
    event->ignore();
    return;
  }
  Qt::KeyboardModifiers mods = event->modifiers();
  bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier,
       alt = mods & Qt::AltModifier;
  event->accept();
  if (IsModifierKey(event->key())) {
    // Only modifiers so far: show them while the key is awaited.
    if (!(mods & Qt::MetaModifier)) setText(ModifierText(shift, ctrl, alt));
    return;
  }
  std::optional<int> vk = HotKeys::VirtualKeyOf(event->key(), mods & Qt::KeypadModifier);
  if (!vk || (mods & Qt::MetaModifier)) {
    setText(RefusedHint);
    return;
  }
  SetHotKey(HotKeys::HotKeyCode({*vk, shift, ctrl, alt}));
}

void THotKeyEdit::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  // Modifiers let go without a key: the box shows the value again.
  if (IsModifierKey(event->key()) && text() != RefusedHint) ShowValue();
}

void THotKeyEdit::focusOutEvent(QFocusEvent* event) {
  ShowValue();
  QLineEdit::focusOutEvent(event);
}
