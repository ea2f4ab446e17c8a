// Zabo: the notebook editor.
#include <QApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <memory>

#include "AppMainForm.h"
#include "Tahoma.h"
#include "TrayLinkSocket.h"
#include "TreeImages.h"
#include "platform/QtServices.h"
#include "platform/Registry.h"
#include "settings/MigrateSettings.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The program speaks Czech; so do the toolkit's own buttons and dialogs (Ano/Ne/Storno).
  QTranslator toolkitTexts;
  if (toolkitTexts.load(QLocale(QLocale::Czech), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&toolkitTexts);
  // No display name: the toolkit would append it to every window's own title (message boxes
  // say "Zabo", the about box "O aplikaci").
  QApplication::setApplicationName("Zabo");
  QApplication::setWindowIcon(MakeAppIcon());
  InitLowColorDisplay();

  TRegistry& registry = TRegistry::Default();
  {
    // Earlier versions' settings and the first-run shortcuts come before any window exists.
    TQtPrompts prompts;
    MigrateSettings(registry, prompts, ThisProgram());
    // A settings file that could not be read whole was kept aside; say so once.
    ReportRegistryDamage(registry, prompts);
  }

  TMainFormContext context;
  context.Registry = &registry;
  context.Arguments = QApplication::arguments().mid(1);
  TSocketTrayLink trayLink;
  context.TrayLink = &trayLink;
  auto form = std::make_unique<TMainForm>(context);
  FixAllFormFonts();

  if (!context.Arguments.isEmpty() && context.Arguments.first() == "-zabotrayoptions") {
    // The dialog's own caption says what it is; a display name would be appended to it.
    form->TrayOptionsMode = true;
    // The main window is never shown; its settings are written back as it goes, so the tray
    // reads a new hot key at its next start.
    form->Options();
    form.reset();
    return 0;
  }

  form->show();
  return app.exec();
}
