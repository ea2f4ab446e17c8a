#include "PortalHotKey.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QKeySequence>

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

// Key names of the keysym table for the keys whose name is not their character.
struct TKeyName {
  int QtKey;
  const char* Name;
};
constexpr TKeyName SpecialNames[] = {
    {HotKeys::QtSpecial + 0x00, "Escape"},    {HotKeys::QtSpecial + 0x01, "Tab"},
    {HotKeys::QtSpecial + 0x03, "BackSpace"}, {HotKeys::QtSpecial + 0x04, "Return"},
    {HotKeys::QtSpecial + 0x06, "Insert"},    {HotKeys::QtSpecial + 0x07, "Delete"},
    {HotKeys::QtSpecial + 0x08, "Pause"},     {HotKeys::QtSpecial + 0x09, "Print"},
    {HotKeys::QtSpecial + 0x10, "Home"},      {HotKeys::QtSpecial + 0x11, "End"},
    {HotKeys::QtSpecial + 0x12, "Left"},      {HotKeys::QtSpecial + 0x13, "Up"},
    {HotKeys::QtSpecial + 0x14, "Right"},     {HotKeys::QtSpecial + 0x15, "Down"},
    {HotKeys::QtSpecial + 0x16, "Page_Up"},   {HotKeys::QtSpecial + 0x17, "Page_Down"},
    {HotKeys::QtSpecial + 0x25, "Num_Lock"},  {HotKeys::QtSpecial + 0x26, "Scroll_Lock"},
    {HotKeys::QtSpecial + 0x55, "Menu"},      {' ', "space"},
    {';', "semicolon"},  {'=', "equal"},        {',', "comma"},     {'-', "minus"},
    {'.', "period"},     {'/', "slash"},        {'`', "grave"},     {'[', "bracketleft"},
    {'\\', "backslash"}, {']', "bracketright"}, {'\'', "apostrophe"},
};
constexpr TKeyName KeypadNames[] = {
    {'*', "KP_Multiply"}, {'+', "KP_Add"}, {'-', "KP_Subtract"},
    {'.', "KP_Decimal"},  {'/', "KP_Divide"},
};

QString KeyName(const HotKeys::TKeyEntry& key) {
  if (key.Keypad) {
    if (key.QtKey >= '0' && key.QtKey <= '9') return QStringLiteral("KP_") + QChar(key.QtKey);
    for (const TKeyName& k : KeypadNames)
      if (k.QtKey == key.QtKey) return QString::fromLatin1(k.Name);
    return {};
  }
  if (key.QtKey >= 'A' && key.QtKey <= 'Z') return QChar(key.QtKey - 'A' + 'a');
  if (key.QtKey >= '0' && key.QtKey <= '9') return QChar(key.QtKey);
  if (key.QtKey >= HotKeys::QtF1 && key.QtKey < HotKeys::QtF1 + 24)
    return QStringLiteral("F%1").arg(key.QtKey - HotKeys::QtF1 + 1);
  for (const TKeyName& k : SpecialNames)
    if (k.QtKey == key.QtKey) return QString::fromLatin1(k.Name);
  return {};
}

QString NewToken() {
  static int counter = 0;
  return QStringLiteral("zabotray%1").arg(++counter);
}

}  // namespace

Q_DECLARE_METATYPE(TShortcut)

QString PortalTrigger(std::int32_t code) {
  const auto key = HotKeys::HotKeyFromCode(code);
  const auto entry = key ? HotKeys::KeyOf(key->VirtualKey) : std::nullopt;
  const QString name = entry ? KeyName(*entry) : QString();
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
