#include "TrayAutoStart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Exec is a command line: a path with spaces or quotes in it must be quoted there.
QString QuoteExec(const QString& path) {
  static const QString special = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool plain = !path.isEmpty();
  for (QChar c : path) plain = plain && !special.contains(c);
  if (plain) return path;
  QString quoted = path;
  quoted.replace('\\', "\\\\").replace('"', "\\\"").replace('`', "\\`").replace('$', "\\$");
  // In a desktop file the backslash itself is escaped once more.
  quoted = '"' + quoted + '"';
  quoted.replace('\\', "\\\\");
  return quoted;
}

QString UnquoteExec(QString exec) {
  if (!exec.startsWith('"')) return exec;
  exec.replace("\\\\", "\\");
  QString result;
  for (int i = 1; i < exec.size(); ++i) {
    QChar c = exec[i];
    if (c == '\\' && i + 1 < exec.size()) {
      result += exec[++i];
    } else if (c == '"') {
      if (i + 1 != exec.size()) return QString();  // arguments after the program: not ours
      return result;
    } else {
      result += c;
    }
  }
  return QString();
}

// The Exec value of the [Desktop Entry] group, unquoted; empty when there is none.
QString ReadExec(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  QTextStream in(&f);
  bool inEntry = false;
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    if (line.startsWith('[')) {
      inEntry = line == QLatin1String("[Desktop Entry]");
    } else if (inEntry && line.startsWith(QLatin1String("Exec"))) {
      QString rest = line.mid(4).trimmed();
      if (rest.startsWith('=')) return UnquoteExec(rest.mid(1).trimmed());
    }
  }
  return QString();
}

}  // namespace

std::string AutostartFolder() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + "/.config";
  return (config + "/autostart").toStdString();
}

std::string TrayAutostartEntryPath() {
  return AutostartFolder() + "/zabotray.desktop";
}

bool IsTrayAutoStart(const std::string& trayProgramPath) {
  QString exec = ReadExec(QString::fromStdString(TrayAutostartEntryPath()));
  return !exec.isEmpty() && exec == QString::fromStdString(trayProgramPath);
}

bool SetTrayAutoStart(const std::string& trayProgramPath, bool on) {
  QString entry = QString::fromStdString(TrayAutostartEntryPath());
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
      << "Exec=" << QuoteExec(QString::fromStdString(trayProgramPath)) << "\n"
      << "Terminal=false\n"
      << "X-GNOME-Autostart-enabled=true\n";
  out.flush();
  return file.commit();
}

std::string TrayAutoStartError(bool on) {
  return "Soubor „" + TrayAutostartEntryPath() + "“ pro spouštění ZaboTray po přihlášení nelze " +
         (on ? "zapsat." : "odstranit.");
}
