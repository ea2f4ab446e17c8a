// The hot key where the desktop hands out global keys: the freedesktop portal's GlobalShortcuts
// interface on the session bus (KDE Plasma's portal has it). The portal, not the program, owns
// the key: the program names one shortcut and a preferred key; the desktop may ask the user or
// bind another.
#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>

class TPortalHotKey : public QObject {
  Q_OBJECT

 public:
  // pressed: the shortcut fired. bound: the answer to each Bind, true when the portal took it.
  TPortalHotKey(std::function<void()> pressed, std::function<void(bool)> bound);

  // The session bus has a portal that offers GlobalShortcuts; asked once, synchronously.
  static bool Offered();
  // Asks for the shortcut with the hot key code as its preferred key (a session the first time,
  // the same session after); the answer comes through bound. The key already bound asks nothing.
  void Bind(std::int32_t code);
  bool Bound() const { return IsBound; }

 private slots:
  void SessionCreated(uint response, const QVariantMap& results);
  void ShortcutsBound(uint response, const QVariantMap& results);
  void Activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                 const QVariantMap& options);

 private:
  // The path the portal's answer to a request with this token comes at, listened on before the
  // request goes out so that a quick answer is not lost.
  QString ListenForResponse(const QString& token, const char* slot);
  void SendBind();

  std::function<void()> Pressed;
  std::function<void(bool)> BoundHandler;
  QString Session;
  std::int32_t Code = 0;
  bool IsBound = false;
  bool SessionPending = false;
  int Requests = 0;
};

// The key of a hot key code as a GlobalShortcuts portal trigger, in freedesktop.org's shortcut
// format ("CTRL+SHIFT+x", "ALT+F5"); empty for a code the hot key table lacks.
QString PortalTrigger(std::int32_t code);
// The code as a user reads it ("Ctrl+Shift+X"); empty for none.
QString HotKeyLabel(std::int32_t code);
