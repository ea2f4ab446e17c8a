#include "X11HotKey.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "KeySyms.h"
#include "TrayState.h"

namespace {

// Lock and NumLock (Mod2 on every common layout) must not keep the hot key from working.
constexpr std::uint16_t IgnoredLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                          XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

struct TFree {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

TX11HotKey::TX11HotKey(std::function<void()> pressed) : Pressed(std::move(pressed)) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  Connection = x11->connection();
  Root = xcb_setup_roots_iterator(xcb_get_setup(Connection)).data->root;
  QCoreApplication::instance()->installNativeEventFilter(this);
}

TX11HotKey::~TX11HotKey() {
  Ungrab();
}

std::uint8_t TX11HotKey::KeyCodeOf(std::uint32_t keysym) const {
  const xcb_setup_t* setup = xcb_get_setup(Connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  std::unique_ptr<xcb_get_keyboard_mapping_reply_t, TFree> map(xcb_get_keyboard_mapping_reply(
      Connection, xcb_get_keyboard_mapping(Connection, setup->min_keycode, std::uint8_t(count)),
      nullptr));
  if (!map) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
  const int perCode = map->keysyms_per_keycode;
  // The unshifted symbol first: that is the key the user presses.
  for (int column = 0; column < perCode; ++column)
    for (int i = 0; i < count; ++i)
      if (syms[i * perCode + column] == keysym) return std::uint8_t(setup->min_keycode + i);
  return 0;
}

bool TX11HotKey::Grab(std::int32_t code) {
  Ungrab();
  if (!Connection || code == 0) return false;
  const std::uint32_t keysym = KeySymOfVirtualKey(Tray::HotKeyVirtualKey(code));
  const std::uint8_t keyCode = keysym ? KeyCodeOf(keysym) : 0;
  if (!keyCode) return false;
  const int mods = Tray::HotKeyModifiers(code);
  std::uint16_t mask = ((mods & Tray::ModShift) ? XCB_MOD_MASK_SHIFT : 0) |
                       ((mods & Tray::ModControl) ? XCB_MOD_MASK_CONTROL : 0) |
                       ((mods & Tray::ModAlt) ? XCB_MOD_MASK_1 : 0);
  bool taken = false;
  for (std::uint16_t locks : IgnoredLocks) {
    std::unique_ptr<xcb_generic_error_t, TFree> error(xcb_request_check(
        Connection, xcb_grab_key_checked(Connection, 1, Root, mask | locks, keyCode,
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    taken = taken || error;
  }
  KeyCode = keyCode;
  Modifiers = mask;
  if (taken) Ungrab();  // another program holds the key: no hot key at all
  return KeyCode != 0;
}

void TX11HotKey::Ungrab() {
  if (!Connection || !KeyCode) return;
  for (std::uint16_t locks : IgnoredLocks)
    xcb_ungrab_key(Connection, KeyCode, Root, Modifiers | locks);
  xcb_flush(Connection);
  KeyCode = 0;
}

bool TX11HotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!KeyCode || eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
  auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
  const std::uint16_t state = press->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
  if (press->detail != KeyCode || (state & 0xff) != Modifiers) return false;
  Pressed();
  return true;
}
