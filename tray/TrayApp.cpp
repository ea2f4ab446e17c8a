#include "TrayApp.h"

#include <QAction>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <cstdio>

#include "PortalHotKey.h"
#include "TrayMenu.h"
#include "TrayState.h"
#include "X11HotKey.h"
#include "common/CommonConsts.h"
#include "common/TrayChannel.h"

namespace {

QStringList ToQt(const std::vector<std::string>& list) {
  QStringList out;
  for (const std::string& s : list) out << QString::fromStdString(s);
  return out;
}

// Zabo's own icon, as its build leaves it beside the program; a plain drawn one without it.
QIcon TrayIconPicture(const std::string& programFolder) {
  // The picture, not the vector file: the vector reader is an optional plug-in.
  QPixmap picture(QString::fromStdString(programFolder) + "/zabo.png");
  if (!picture.isNull()) return QIcon(picture);
  QPixmap pixmap(32, 32);
  pixmap.fill(QColor(0x2e, 0x7d, 0x32));
  QPainter painter(&pixmap);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(24);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, "Z");
  return QIcon(pixmap);
}

// A Wayland session: an X11 grab there sees only the windows of X11 programs.
bool WaylandSession() {
  return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

// A StatusNotifierItem host runs (KDE, swaybar, GNOME's AppIndicator extension): the toolkit's
// icon is then an item on the session bus, and a menu given to it is exported for the host.
bool StatusNotifierHostRuns() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered("org.kde.StatusNotifierWatcher"))
    return false;
  QDBusInterface watcher("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                         "org.kde.StatusNotifierWatcher", bus);
  return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace

TTrayApp::TTrayApp(std::string programFolder, std::vector<std::string> recentFiles,
                   std::int32_t hotKey)
    : ProgramFolder(std::move(programFolder)),
      MainProgramPath(Tray::MainProgramPathOf(ProgramFolder)),
      Recent(std::move(recentFiles)),
      HotKeyCode(hotKey),
      Server([this](std::uint32_t message) { ZaboMessage(message); }) {
  Launch = [this](const std::vector<std::string>& arguments) {
    QProcess::startDetached(QString::fromStdString(MainProgramPath), ToQt(arguments),
                            QString::fromStdString(ProgramFolder));
  };
  Timer.setSingleShot(true);
  Timer.setInterval(500);
  connect(&Timer, &QTimer::timeout, this, &TTrayApp::TimerFired);
  connect(&Menu, &QMenu::triggered, this, [this](QAction* action) {
    Command(action->data().toInt());
  });
  BuildTrayMenu(Menu, Recent);
  Key = std::make_unique<TX11HotKey>([this] { HotKeyPressed(); });
  // In a Wayland session the desktop's portal sees every window; an X11 grab only X11 ones.
  if (!Key->Available() || WaylandSession()) {
    if (TPortalHotKey::Offered()) {
      Portal = std::make_unique<TPortalHotKey>([this] { HotKeyPressed(); },
                                               [this](bool bound) { PortalAnswered(bound); });
      Portal->Bind(HotKeyCode);
      return;
    }
    ChooseX11Grab("no desktop portal with global shortcuts");
    return;
  }
  ChooseX11Grab({});
}

std::string TTrayApp::ChoiceLine(THotKeyWay way, std::int32_t code, const std::string& why) {
  const std::string key = HotKeyLabel(code).toStdString();
  switch (way) {
    case THotKeyWay::X11Grab:
      return "zabotray: hot key " + key + " by an X11 key grab" +
             (WaylandSession() ? " (it sees X11 windows only)" : "");
    case THotKeyWay::Portal:
      return "zabotray: hot key " + (key.empty() ? std::string("chosen") : key) +
             " through the desktop portal's global shortcuts";
    case THotKeyWay::None:
      break;
  }
  return "zabotray: no global hot key (" + why +
         "); bind a key to \"zabotray --menu\" in the desktop's keyboard settings";
}

void TTrayApp::Report(THotKeyWay way, const std::string& why) {
  Way = way;
  Choice = ChoiceLine(way, HotKeyCode, why);
  std::fprintf(stderr, "%s\n", Choice.c_str());
}

void TTrayApp::ChooseX11Grab(const std::string& whyNotPortal) {
  // Called from the portal's own answer: it goes once that has returned.
  if (Portal) Portal.release()->deleteLater();
  if (!Key->Available()) {
    Report(THotKeyWay::None, "no X11 session and " + whyNotPortal);
    return;
  }
  GrabHotKey();
}

void TTrayApp::PortalAnswered(bool bound) {
  if (bound) {
    Report(THotKeyWay::Portal);
  } else if (Way != THotKeyWay::Portal) {
    // Refused at the start: an X11 grab, where there is one, still serves X11 windows.
    ChooseX11Grab("the desktop portal refused the shortcut");
  } else {
    Report(THotKeyWay::None, "the desktop portal refused the new key");
  }
}

TTrayApp::~TTrayApp() {
  if (Icon) Icon->hide();
  FreeTrayMenu(Menu);
}

bool TTrayApp::Listen(const std::string& socketPath) {
  return Server.Listen(socketPath);
}

void TTrayApp::ShowIcon() {
  Icon = std::make_unique<QSystemTrayIcon>(TrayIconPicture(ProgramFolder));
  Icon->setToolTip("Zabo");
  // Given to an X11 tray the menu would open at a right click besides the program's own.
  Exported = StatusNotifierHostRuns();
  if (Exported) Icon->setContextMenu(&Menu);
  connect(Icon.get(), &QSystemTrayIcon::activated, this, &TTrayApp::IconActivated);
  Icon->show();
}

bool TTrayApp::HotKeyGrabbed() const {
  return Key && Key->Grabbed();
}

void TTrayApp::IconActivated(QSystemTrayIcon::ActivationReason reason) {
  if (Waiting) return;
  // The host draws the exported menu at the icon itself.
  if (Exported && reason == QSystemTrayIcon::Context) return;
  if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) {
    Timer.start();
  } else if (reason == QSystemTrayIcon::DoubleClick) {
    DoubleClickSeen = true;
    Launch({});
  }
}

void TTrayApp::TimerFired() {
  Timer.stop();
  if (DoubleClickSeen) {
    DoubleClickSeen = false;
    return;
  }
  ShowTrayMenu();
}

void TTrayApp::HotKeyPressed() {
  if (!Waiting) ShowTrayMenu();
}

void TTrayApp::ShowTrayMenu() {
  // Without a window of its own to hang from, a Wayland compositor gets the menu as a window
  // and tiles it; at a fixed size it floats, in the middle of the screen.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
    Menu.setFixedSize(Menu.sizeHint());
  Menu.popup(QCursor::pos());
  Menu.activateWindow();
}

void TTrayApp::Command(int id) {
  if (id == Tray::CmdExit) {
    QCoreApplication::quit();
    return;
  }
  auto arguments = Tray::ZaboArguments(id, Recent);
  if (!arguments) return;
  if (id == Tray::CmdOptions) {
    if (Key) Key->Ungrab();
    RunAndWait(*arguments);
    GrabHotKey();  // the code current now: the options may have sent a new one meanwhile
    return;
  }
  Launch(*arguments);
}

int TTrayApp::RunAndWait(const std::vector<std::string>& arguments) {
  QProcess process;
  process.setProgram(QString::fromStdString(MainProgramPath));
  process.setArguments(ToQt(arguments));
  process.setWorkingDirectory(QString::fromStdString(ProgramFolder));
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  Waiting = true;
  QEventLoop loop;
  connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) loop.quit();
  });
  process.start();
  // The loop keeps the link answering: the options process may send a new hot key.
  if (process.state() != QProcess::NotRunning) loop.exec();
  Waiting = false;
  if (process.error() == QProcess::FailedToStart) return -1;
  return process.exitCode();
}

void TTrayApp::RebuildMenu() {
  FreeTrayMenu(Menu);
  BuildTrayMenu(Menu, Recent);
}

void TTrayApp::GrabHotKey() {
  if (Waiting) return;
  if (Portal) {
    Portal->Bind(HotKeyCode);
  } else if (Key && Key->Available()) {
    if (Key->Grab(HotKeyCode))
      Report(THotKeyWay::X11Grab);
    else
      Report(THotKeyWay::None, HotKeyCode == 0 ? "none is set"
                                               : HotKeyLabel(HotKeyCode).toStdString() +
                                                     " is taken by another program");
  }
}

void TTrayApp::ZaboMessage(std::uint32_t message) {
  if (message == CommonConsts::MsgRecentFilesChanged) {
    if (auto block = TrayChannel::ReadBlock()) {
      Recent = Tray::RecentFilesFromBlock(*block);
      RebuildMenu();
    }
  } else if (message == CommonConsts::MsgShowMenu) {
    // After the answer, so that `zabotray --menu` ends at once.
    QTimer::singleShot(0, this, [this] { HotKeyPressed(); });
  } else if (message == CommonConsts::MsgHotKeyChanged) {
    auto block = TrayChannel::ReadBlock();
    auto code = block ? TrayChannel::DecodeLE32(*block) : std::nullopt;
    if (code) {
      if (Key) Key->Ungrab();
      HotKeyCode = std::int32_t(*code);
      GrabHotKey();
    }
  }
}
