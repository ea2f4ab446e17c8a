#include "PortalHotKey.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QKeySequence>

#include "KeySyms.h"
#include "TrayState.h"
#include "common/HotKeys.h"

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString ShortcutId = QStringLiteral("menu");

// One entry of BindShortcuts' a(sa{sv}).
struct TShortcut {
  QString Id;
  QVariantMap Options;
};

QDBusArgument& operator<<(QDBusArgument& out, const TShortcut& shortcut) {
  out.beginStructure();
  out << shortcut.Id << shortcut.Options;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, TShortcut& shortcut) {
  in.beginStructure();
  in >> shortcut.Id >> shortcut.Options;
  in.endStructure();
  return in;
}

QString NewToken() {
  static int counter = 0;
  return QStringLiteral("zabotray%1").arg(++counter);
}

}  // namespace

Q_DECLARE_METATYPE(TShortcut)

QString PortalTrigger(std::int32_t code) {
  const auto key = HotKeys::HotKeyFromCode(code);
  const QString name = key ? QString::fromStdString(KeySymOf(key->VirtualKey).Name) : QString();
  if (name.isEmpty()) return {};
  return QString(key->Ctrl ? "CTRL+" : "") + (key->Alt ? "ALT+" : "") +
         (key->Shift ? "SHIFT+" : "") + name;
}

QString HotKeyLabel(std::int32_t code) {
  const auto key = HotKeys::HotKeyFromCode(code);
  const auto entry = key ? HotKeys::KeyOf(key->VirtualKey) : std::nullopt;
  if (!entry) return {};
  Qt::KeyboardModifiers modifiers;
  modifiers.setFlag(Qt::KeypadModifier, entry->Keypad);
  modifiers.setFlag(Qt::ControlModifier, key->Ctrl);
  modifiers.setFlag(Qt::AltModifier, key->Alt);
  modifiers.setFlag(Qt::ShiftModifier, key->Shift);
  return QKeySequence(QKeyCombination(modifiers, Qt::Key(entry->QtKey)))
      .toString(QKeySequence::PortableText);
}

TPortalHotKey::TPortalHotKey(std::function<void()> pressed, std::function<void(bool)> bound)
    : Pressed(std::move(pressed)), BoundHandler(std::move(bound)) {
  qDBusRegisterMetaType<TShortcut>();
  qDBusRegisterMetaType<QList<TShortcut>>();
  QDBusConnection::sessionBus().connect(
      PortalService, PortalPath, ShortcutsInterface, "Activated", this,
      SLOT(Activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

bool TPortalHotKey::Offered() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  // The portal is started on demand: asking for the interface's version starts it, and a portal
  // without the interface answers with an error.
  QDBusMessage ask = QDBusMessage::createMethodCall(
      PortalService, PortalPath, "org.freedesktop.DBus.Properties", "Get");
  ask << ShortcutsInterface << QStringLiteral("version");
  QDBusMessage answer = bus.call(ask, QDBus::Block, 10000);
  return answer.type() == QDBusMessage::ReplyMessage;
}

QString TPortalHotKey::ListenForResponse(const QString& token, const char* slot) {
  QString sender = QDBusConnection::sessionBus().baseService().mid(1);
  sender.replace('.', '_');
  const QString path = PortalPath + "/request/" + sender + "/" + token;
  QDBusConnection::sessionBus().connect(PortalService, path, RequestInterface, "Response", this,
                                        slot);
  return path;
}

void TPortalHotKey::Bind(std::int32_t code) {
  // The same key again (after the options ran unchanged): the desktop is not asked twice.
  if (IsBound && code == Code) return;
  Code = code;
  if (!Session.isEmpty()) {
    SendBind();
    return;
  }
  if (SessionPending) return;  // bound with the code current when the session comes
  SessionPending = true;
  const QString token = NewToken();
  ListenForResponse(token, SLOT(SessionCreated(uint, QVariantMap)));
  QDBusMessage create =
      QDBusMessage::createMethodCall(PortalService, PortalPath, ShortcutsInterface,
                                     "CreateSession");
  create << QVariantMap{{"handle_token", token}, {"session_handle_token", NewToken()}};
  // The answer comes as the Response signal; a call that fails outright ends here.
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(create),
                                              this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (w->isError()) SessionCreated(2, {});
  });
}

void TPortalHotKey::SessionCreated(uint response, const QVariantMap& results) {
  if (!SessionPending) return;
  SessionPending = false;
  // The handle is a string in the interface's first version and an object path in later ones.
  const QVariant handle = results.value("session_handle");
  Session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                 : handle.toString();
  if (response != 0 || Session.isEmpty()) {
    Session.clear();
    IsBound = false;
    BoundHandler(false);
    return;
  }
  SendBind();
}

void TPortalHotKey::SendBind() {
  QVariantMap options{{"description", QStringLiteral("Otevřít nabídku ZaboTray")}};
  const QString trigger = PortalTrigger(Code);
  if (!trigger.isEmpty()) options.insert("preferred_trigger", trigger);
  const QString token = NewToken();
  ListenForResponse(token, SLOT(ShortcutsBound(uint, QVariantMap)));
  QDBusMessage bind = QDBusMessage::createMethodCall(PortalService, PortalPath,
                                                     ShortcutsInterface, "BindShortcuts");
  bind << QVariant::fromValue(QDBusObjectPath(Session))
       << QVariant::fromValue(QList<TShortcut>{{ShortcutId, options}}) << QString()
       << QVariantMap{{"handle_token", token}};
  ++Requests;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(bind),
                                              this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    if (w->isError()) ShortcutsBound(2, {});
  });
}

void TPortalHotKey::ShortcutsBound(uint response, const QVariantMap&) {
  if (Requests == 0) return;
  --Requests;
  IsBound = response == 0;
  BoundHandler(IsBound);
}

void TPortalHotKey::Activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                              const QVariantMap&) {
  if (session.path() == Session && id == ShortcutId) Pressed();
}
