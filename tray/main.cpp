// ZaboTray: Zabo's launcher in the notification area, with its recent files and a hot key.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

#include "TrayApp.h"
#include "TrayState.h"
#include "common/CommandLine.h"
#include "common/TrayChannel.h"
#include "common/Utf8Locale.h"
#include "platform/Registry.h"

namespace {

constexpr const char* Usage = "Usage: zabotray\n";

constexpr const char* Help =
    "\n"
    "ZaboTray, the launcher of the notebook editor Zabo in the notification area: its menu\n"
    "starts Zabo, opens one of Zabo's recent notebooks or Zabo's options for the tray; a double\n"
    "click starts Zabo, and the hot key set in Zabo's options opens the menu. It takes no files.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char* argv[]) {
  // Answered before the toolkit starts, so that they need no display. Other arguments are
  // ignored, as they always were; only an unknown option is a mistake.
  const TCommandLine line = ParseCommandLine({argv + 1, argv + argc}, {});
  if (const std::optional<int> exitCode = AnswerCommandLine(line, "zabotray", Usage, Help))
    return *exitCode;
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
  return app.exec();
}
