/*
 * Manages the per-user desktop autostart entry that starts the tray program. IsTrayAutoStart reads
 * the entry's Exec through the shared desktop-entry helpers and compares its program with the
 * given path. SetTrayAutoStart writes a fresh entry through QSaveFile or deletes it, and
 * TrayAutoStartError builds the matching message.
 */
#include "TrayAutoStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include "platform/DesktopEntry.h"

namespace {

// The program the entry's Exec starts; empty when there is no entry or no Exec.
std::string EntryProgram(const QString& file) {
  QFile f(file);
  // An unreadable or missing file gives an empty program, which IsTrayAutoStart treats as off.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return ExecProgramOf(DesktopEntryValue(f.readAll().toStdString(), "Exec"));
}

}  // namespace

std::string AutostartFolder() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // An empty or relative XDG_CONFIG_HOME is ignored and the ~/.config fallback is used instead.
  if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + "/.config";
  return (config + "/autostart").toStdString();
}

std::string TrayAutostartEntryPath() {
  return AutostartFolder() + "/zabotray.desktop";
}

bool IsTrayAutoStart(const std::string& trayProgramPath) {
  const std::string program = EntryProgram(QString::fromStdString(TrayAutostartEntryPath()));
  // The empty check keeps an entry without Exec from matching an empty program path.
  return !program.empty() && program == trayProgramPath;
}

bool SetTrayAutoStart(const std::string& trayProgramPath, bool on) {
  QString entry = QString::fromStdString(TrayAutostartEntryPath());
  // Turning off an entry that does not exist counts as success.
  if (!on) return !QFileInfo::exists(entry) || QFile::remove(entry);
  // A fresh account has no autostart folder yet; desktops create it as they need it, so do we.
  if (!QDir().mkpath(QString::fromStdString(AutostartFolder()))) return false;
  QSaveFile file(entry);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  QTextStream out(&file);
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=ZaboTray\n"
      << "Comment=Nabídka posledních souborů programu Zabo v oznamovací oblasti\n"
      << "Exec=" << QString::fromStdString(ExecProgram(trayProgramPath)) << "\n"
      << "Terminal=false\n"
      << "X-GNOME-Autostart-enabled=true\n";
  out.flush();
  // The old entry stays in place until commit, so a failed write leaves it untouched.
  return file.commit();
}

std::string TrayAutoStartError(bool on) {
  return "Soubor „" + TrayAutostartEntryPath() + "“ pro spouštění ZaboTray po přihlášení nelze " +
         (on ? "zapsat." : "odstranit.");
}
