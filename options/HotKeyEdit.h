// The box in which the user presses the tray program's hot key: one key with any of Shift, Ctrl
// and Alt, shown in words; the value is the stored hot key code. Enter, Escape, Tab and
// Shift+Tab without other modifiers keep their work in the dialog and are never taken.
#pragma once

#include <QLineEdit>
#include <cstdint>

class THotKeyEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit THotKeyEdit(QWidget* parent = nullptr);

  std::int32_t HotKey() const { return FHotKey; }
  // A code the keyboard table cannot express is kept and shown as its number.
  void SetHotKey(std::int32_t code);

  // "Ctrl + Shift + X"; "Žádná" for 0.
  static QString HotKeyText(std::int32_t code);
  static const QString RefusedHint;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void ShowValue();
  std::int32_t FHotKey = 0;
};
