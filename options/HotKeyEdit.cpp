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
  // Tab and Shift+Tab are keys the hot key may use, not a move to the next control.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QLineEdit::event(event);
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event) {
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
