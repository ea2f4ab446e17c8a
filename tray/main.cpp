// ZaboTray: Zabo's launcher in the notification area, with its recent files and a hot key.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "TrayApp.h"
#include "TrayState.h"
#include "common/CommandLine.h"
#include "common/CommonConsts.h"
#include "common/TrayChannel.h"
#include "common/Utf8Locale.h"
#include "platform/Registry.h"

namespace {

constexpr const char* Usage = "Usage: zabotray [--menu]\n";

constexpr const char* Help =
    "\n"
    "ZaboTray, the launcher of the notebook editor Zabo in the notification area: its menu\n"
    "starts Zabo, opens one of Zabo's recent notebooks or Zabo's options for the tray; a double\n"
    "click starts Zabo, and the hot key set in Zabo's options opens the menu. It takes no files.\n"
    "\n"
    "  --menu     open the menu of the running ZaboTray (start one with its menu open when none\n"
    "             runs): the command to bind to a key where ZaboTray gets no hot key of its own\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char* argv[]) {
  // Answered before the toolkit starts, so that they need no display. Other arguments are
  // ignored, as they always were; only an unknown option is a mistake.
  const TCommandLine line = ParseCommandLine({argv + 1, argv + argc}, {{"--menu"}});
  if (const std::optional<int> exitCode = AnswerCommandLine(line, "zabotray", Usage, Help))
    return *exitCode;
  const bool openMenu = line.Has("--menu");
  // A running tray opens its menu; no toolkit, no second icon.
  if (openMenu && TrayChannel::Send(TrayChannel::SocketPath(), CommonConsts::MsgShowMenu, {}))
    return 0;
  int toolkitArgc = 1;  // none of ours are the toolkit's
  UseUtf8CharacterType();
  QApplication app(toolkitArgc, argv);
  QApplication::setApplicationName("ZaboTray");
  // The menu stays usable when no window is open; closing it must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);

  const std::string folder =
      Tray::ProgramFolderOf(QCoreApplication::applicationFilePath().toStdString());
  if (!QFileInfo::exists(QString::fromStdString(Tray::MainProgramPathOf(folder)))) {
    QMessageBox::critical(nullptr, "Chyba",
                          "Nemohu najít soubor \"zabo\". Tento soubor musí být ve stejném "
                          "adresáři, jako \"zabotray\".");
    return 1;
  }

  // Read once, never written: Zabo owns these values.
  TRegistry registry(TRegistry::DefaultFilePath());
  TTrayApp tray(folder, Tray::LoadRecentFiles(registry), Tray::LoadHotKey(registry));
  if (!tray.Listen(TrayChannel::SocketPath()))
    std::fprintf(stderr, "zabotray: another ZaboTray holds the link; Zabo will talk to that one\n");
  tray.ShowIcon();
  if (openMenu) QTimer::singleShot(0, &tray, [&tray] { tray.HotKeyPressed(); });
  return app.exec();
}
