// The global hot key on X11: a key grab on the root window through xcb.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>
#include <vector>

struct xcb_connection_t;

class TX11HotKey : public QAbstractNativeEventFilter {
 public:
  explicit TX11HotKey(std::function<void()> pressed);
  ~TX11HotKey() override;

  // False without an X11 session; the icon and menu work without a hot key.
  bool Available() const { return Connection != nullptr; }
  // Grabs the key of a hot key code; a code of 0, a key the table lacks or a key another
  // program holds leaves no hot key, silently.
  bool Grab(std::int32_t code);
  void Ungrab();
  bool Grabbed() const { return KeyCode != 0; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  std::uint8_t KeyCodeOf(std::uint32_t keysym) const;

  std::function<void()> Pressed;
  xcb_connection_t* Connection = nullptr;
  std::uint32_t Root = 0;
  std::uint8_t KeyCode = 0;
  std::uint16_t Modifiers = 0;
};
