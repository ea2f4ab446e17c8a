// Zabo: the notebook editor.
#include <QApplication>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>
#include <memory>

#include "AppMainForm.h"
#include "TrayLinkSocket.h"
#include "common/CommandLine.h"
#include "common/Utf8Locale.h"
#include "platform/QtServices.h"
#include "platform/Registry.h"
#include "settings/MigrateSettings.h"
#include "widgets/Tahoma.h"
#include "widgets/TreeImages.h"

namespace {

constexpr const char* Usage =
    "Usage: zabo [--] [FILE]\n"
    "       zabo -zabotrayoptions\n";

constexpr const char* Help =
    "\n"
    "Zabo, the notebook editor: opens FILE (a .zbd, .cvd or .txt notebook), or what its\n"
    "settings choose when no FILE is given.\n"
    "\n"
    "  -zabotrayoptions  show only the options of the tray launcher zabotray, then end\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "  --                end of the options: a FILE named like an option follows\n";

}  // namespace

int main(int argc, char* argv[]) {
  // Answered before the toolkit starts, so that they need no display.
  const TCommandLine line =
      ParseCommandLine({argv + 1, argv + argc}, {{"-zabotrayoptions"}});
  if (const std::optional<int> exitCode = AnswerCommandLine(line, "zabo", Usage, Help))
    return *exitCode;
  // The toolkit sees none of the arguments: a notebook named like one of its own options
  // ("-style", "-reverse") must open as a notebook. Its environment variables still work.
  int toolkitArgc = 1;
  UseUtf8CharacterType();
  QApplication app(toolkitArgc, argv);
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
  // The window opens the first FILE (further ones are ignored); it keeps every path it opens
  // absolute itself.
  const bool trayOptions = line.Has("-zabotrayoptions");
  if (trayOptions)
    context.Arguments = {"-zabotrayoptions"};
  else if (!line.Operands.empty())
    context.Arguments = {QString::fromLocal8Bit(line.Operands[0])};
  TSocketTrayLink trayLink;
  context.TrayLink = &trayLink;
  auto form = std::make_unique<TMainForm>(context);
  FixAllFormFonts();

  if (trayOptions) {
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
