#include "TrayApp.h"

#include <QAction>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <cstdio>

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
  if (Key->Available())
    GrabHotKey();
  else
    std::fprintf(stderr, "zabotray: no X11 session, so no global hot key\n");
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
  connect(Icon.get(), &QSystemTrayIcon::activated, this, &TTrayApp::IconActivated);
  Icon->show();
}

bool TTrayApp::HotKeyGrabbed() const {
  return Key && Key->Grabbed();
}

void TTrayApp::IconActivated(QSystemTrayIcon::ActivationReason reason) {
  if (Waiting) return;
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
  if (Key && !Waiting) Key->Grab(HotKeyCode);
}

void TTrayApp::ZaboMessage(std::uint32_t message) {
  if (message == CommonConsts::MsgRecentFilesChanged) {
    if (auto block = TrayChannel::ReadBlock()) {
      Recent = Tray::RecentFilesFromBlock(*block);
      RebuildMenu();
    }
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
