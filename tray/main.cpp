// ZaboTray: Zabo's launcher in the notification area, with its recent files and a hot key.
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

#include "TrayApp.h"
#include "TrayState.h"
#include "common/TrayChannel.h"
#include "platform/Registry.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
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
