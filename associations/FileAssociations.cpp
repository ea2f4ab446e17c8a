#include "FileAssociations.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTreeWidget>
#include <cstdlib>

#include "associations/DesktopForms.h"
#include "associations/DocumentIcon.h"
#include "associations/FACheckForm.h"
#include "common/ProgramFiles.h"
#include "platform/DesktopEntry.h"
#include "platform/Registry.h"
#include "widgets/DrawnIcon.h"

namespace {

constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128};

std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return std::string(home) + fallback;
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

std::optional<QByteArray> ReadFile(const std::string& path) {
  QFile file(Q(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// Replaces the file atomically, making its folder; false when either cannot be written.
bool WriteFile(const std::string& path, const QByteArray& bytes) {
  if (path.empty() || !QDir().mkpath(QFileInfo(Q(path)).absolutePath())) return false;
  QSaveFile file(Q(path));
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool Holds(const std::string& path, const QByteArray& expected) {
  std::optional<QByteArray> bytes = ReadFile(path);
  return bytes && *bytes == expected;
}

// A desktop tool on its argument list, never through a shell. A missing tool is no failure:
// the files are in place and the next update of the desktop's caches picks them up.
void RunDesktopTool(const char* tool, const std::string& folder) {
  QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty() || !QFileInfo(Q(folder)).isDir()) return;
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, {Q(folder)});
  process.waitForFinished(30000);
}

QImage IconImage(const TAssociation& a, int size) {
  if (a.IconSource == 1) return QIcon(Q(a.IconFile)).pixmap(size, size).toImage();
  if (a.IconSource != 0) return {};
  if (a.IconIndex == 1) return DocumentIconImage(size);
  if (a.IconIndex == 0) return QGuiApplication::windowIcon().pixmap(size, size).toImage();
  return {};
}

// The icon the dialog's list shows, drawn at the screen's density where the program draws it.
QIcon ListIcon(const TAssociation& a) {
  if (a.IconSource == 0 && a.IconIndex == 1) return DrawnIcon(DocumentIconImage);
  if (a.IconSource == 0 && a.IconIndex == 0) return QGuiApplication::windowIcon();
  if (a.IconSource == 1) return QIcon(Q(a.IconFile));
  return {};
}

std::optional<QByteArray> IconSvg(const TAssociation& a) {
  if (a.IconSource == 0 && a.IconIndex == 1) return DocumentIconSvg();
  if (a.IconSource == 1 &&
      QFileInfo(Q(a.IconFile)).suffix().compare("svg", Qt::CaseInsensitive) == 0)
    return ReadFile(a.IconFile);
  return std::nullopt;
}

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

TDesktopFolders TDesktopFolders::FromEnvironment() {
  return {XdgFolder("XDG_DATA_HOME", "/.local/share"), XdgFolder("XDG_CONFIG_HOME", "/.config")};
}

TFileAssociations::TFileAssociations(TRegistry& registry, QWidget* owner)
    : Folders(TDesktopFolders::FromEnvironment()),
      ProgramPath(QCoreApplication::applicationFilePath().toStdString()),
      ApplicationTitle(QCoreApplication::applicationName().toStdString()),
      FRegistry(registry),
      FOwner(owner),
      FAssociations(ZaboAssociations()) {}

std::vector<std::string> TFileAssociations::SplitExtensions(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type space = text.find(' ', start);
    parts.push_back(text.substr(start, space - start));
    if (space == std::string::npos) return parts;
    start = space + 1;
  }
}

std::string TFileAssociations::PackagePath(const TAssociation& a) const {
  if (Folders.DataHome.empty()) return {};
  return Folders.DataHome + "/mime/packages/" + a.FileTypeName + ".xml";
}

std::string TFileAssociations::DesktopEntryPath(const TAssociation& a) const {
  if (Folders.DataHome.empty()) return {};
  return Folders.DataHome + "/applications/" + DesktopEntryName(a);
}

std::string TFileAssociations::MimeAppsPath() const {
  return Folders.ConfigHome.empty() ? std::string() : Folders.ConfigHome + "/mimeapps.list";
}

std::string TFileAssociations::IconThemePath() const {
  return Folders.DataHome.empty() ? std::string() : Folders.DataHome + "/icons/hicolor";
}

std::vector<std::pair<std::string, QByteArray>> TFileAssociations::IconFiles(
    const TAssociation& a) const {
  std::vector<std::pair<std::string, QByteArray>> files;
  const std::string name = MimeIconName(a);
  for (int size : IconSizes) {
    QImage image = IconImage(a, size);
    if (image.isNull()) continue;
    if (image.width() != size || image.height() != size)
      image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    std::string folder = std::to_string(size) + "x" + std::to_string(size);
    files.emplace_back(folder + "/mimetypes/" + name + ".png", PngBytes(image));
  }
  if (std::optional<QByteArray> svg = IconSvg(a))
    files.emplace_back("scalable/mimetypes/" + name + ".svg", *svg);
  return files;
}

std::string TFileAssociations::RememberedKey(const TAssociation& a) const {
  return std::string(ClassesKey) + "\\" + a.FileTypeName;
}

void TFileAssociations::RegisterAssociation(const TAssociation& a) {
  // The type with its description.
  WriteFile(PackagePath(a), QByteArray::fromStdString(MimePackageXml(a)));

  // The default application; the one we take over is remembered once.
  const std::string mime = MimeTypeName(a);
  const std::string ours = DesktopEntryName(a);
  const std::string listPath = MimeAppsPath();
  if (!listPath.empty()) {
    std::string list = ReadFile(listPath).value_or(QByteArray()).toStdString();
    std::optional<std::string> current = DefaultApplication(list, mime);
    if (!current || FirstApplication(*current) != ours) {
      FRegistry.WriteValue(RememberedKey(a), "_", TRegValue::String(current.value_or("")));
      FRegistry.Flush();
      WriteFile(listPath,
                QByteArray::fromStdString(WithDefaultApplication(list, mime, ours + ";")));
    }
  }

  // The icon, then what a double click runs.
  const std::string theme = IconThemePath();
  if (!theme.empty())
    for (const auto& [path, bytes] : IconFiles(a)) WriteFile(theme + "/" + path, bytes);
  if (std::optional<std::string> entry = DesktopEntryText(a, ProgramPath, ApplicationTitle))
    WriteFile(DesktopEntryPath(a), QByteArray::fromStdString(*entry));

  RunDesktopTool("update-mime-database", Folders.DataHome + "/mime");
  RunDesktopTool("update-desktop-database", Folders.DataHome + "/applications");
}

void TFileAssociations::UnregisterAssociation(const TAssociation& a) {
  std::optional<QByteArray> package = ReadFile(PackagePath(a));
  if (package && MimePackageComment(package->toStdString()) == a.Description) {
    QFile::remove(Q(PackagePath(a)));
    QFile::remove(Q(DesktopEntryPath(a)));
    const std::string theme = IconThemePath();
    for (const auto& [path, bytes] : IconFiles(a)) QFile::remove(Q(theme + "/" + path));
    RunDesktopTool("update-mime-database", Folders.DataHome + "/mime");
    RunDesktopTool("update-desktop-database", Folders.DataHome + "/applications");
  }

  // Failures here are ignored: the type is gone, the default is a comfort.
  try {
    std::optional<TRegValue> remembered = FRegistry.ReadValue(RememberedKey(a), "_");
    if (!remembered || !remembered->Is(TRegType::Sz) || remembered->Data.empty()) return;
    const std::string listPath = MimeAppsPath();
    std::string list = ReadFile(listPath).value_or(QByteArray()).toStdString();
    if (!WriteFile(listPath, QByteArray::fromStdString(
                                 WithDefaultApplication(list, MimeTypeName(a), remembered->Data))))
      return;
    FRegistry.DeleteValue(RememberedKey(a), "_");
    FRegistry.Flush();
  } catch (const std::exception&) {
  }
}

bool TFileAssociations::IsAssociated(const TAssociation& a) const {
  if (!Holds(PackagePath(a), QByteArray::fromStdString(MimePackageXml(a)))) return false;
  std::optional<QByteArray> list = ReadFile(MimeAppsPath());
  if (!list) return false;
  std::optional<std::string> current = DefaultApplication(list->toStdString(), MimeTypeName(a));
  if (!current || FirstApplication(*current) != DesktopEntryName(a)) return false;
  const std::string theme = IconThemePath();
  for (const auto& [path, bytes] : IconFiles(a))
    if (!Holds(theme + "/" + path, bytes)) return false;
  std::optional<std::string> entry = DesktopEntryText(a, ProgramPath, ApplicationTitle);
  return !entry || Holds(DesktopEntryPath(a), QByteArray::fromStdString(*entry));
}

bool TFileAssociations::InstalledWithTheProgram(const TAssociation& a) const {
  const std::string folder = QFileInfo(Q(ProgramPath)).absolutePath().toStdString();
  if (!HasInstalledMenuEntry(folder) ||
      !QFileInfo(Q(folder + "/../share/mime/" + MimeTypeName(a) + ".xml")).isFile())
    return false;
  std::optional<QByteArray> list = ReadFile(MimeAppsPath());
  std::optional<std::string> current =
      list ? DefaultApplication(list->toStdString(), MimeTypeName(a)) : std::nullopt;
  if (!current) return true;
  const std::string first = FirstApplication(*current);
  return first == DesktopEntryName(a) || first == MenuEntryFileName;
}

bool TFileAssociations::AllAssociated() const {
  for (const TAssociation& a : FAssociations)
    if (!IsAssociated(a)) return false;
  return true;
}

namespace {
// The program an entry starts, when that is a file that exists; a bare name goes by PATH.
QString EntryProgram(const std::string& entry) {
  QString program = Q(ExecProgramOf(DesktopEntryValue(entry, "Exec")));
  if (!program.isEmpty() && !program.contains('/'))
    program = QStandardPaths::findExecutable(program);
  return program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
}
}  // namespace

void TFileAssociations::TakeOverOwnEntries() {
  const QFileInfo self(Q(ProgramPath));
  if (Folders.DataHome.empty() || !HasInstalledMenuEntry(self.absolutePath().toStdString()))
    return;
  const QString us = self.canonicalFilePath();
  const std::string applications = Folders.DataHome + "/applications";
  bool changed = false;
  // Ours: the menu entry starts a program called like this one.
  const std::string menuEntry = applications + "/" + MenuEntryFileName;
  if (std::optional<QByteArray> text = ReadFile(menuEntry)) {
    const std::string entry = text->toStdString();
    const QString named = Q(ExecProgramOf(DesktopEntryValue(entry, "Exec")));
    if (QFileInfo(named).fileName() == self.fileName() && EntryProgram(entry) != us)
      changed |= QFile::remove(Q(menuEntry));
  }
  // Ours: the document entry opens our type.
  for (const TAssociation& a : FAssociations) {
    std::optional<QByteArray> text = ReadFile(DesktopEntryPath(a));
    std::optional<std::string> wanted = DesktopEntryText(a, ProgramPath, ApplicationTitle);
    if (!text || !wanted || *text == QByteArray::fromStdString(*wanted)) continue;
    const std::string entry = text->toStdString();
    if (DesktopEntryValue(entry, "MimeType").find(MimeTypeName(a)) == std::string::npos ||
        EntryProgram(entry) == us)
      continue;
    changed |= WriteFile(DesktopEntryPath(a), QByteArray::fromStdString(*wanted));
  }
  if (changed) RunDesktopTool("update-desktop-database", applications);
}

void TFileAssociations::RunStartupTest() {
  if (!FCheckOnAppStart) return;
  FStartupCheck = true;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{FStartupCheck};
  for (const TAssociation& a : FAssociations)
    if (!IsAssociated(a) && !InstalledWithTheProgram(a)) return ShowCheckDialog();
}

void TFileAssociations::ShowCheckDialog() {
  TCheckForm form(FOwner);
  form.SetTexts(Q(ApplicationTitle));
  form.SetStartupLayout(FStartupCheck);
  form.ImageList.clear();
  form.AssocView->clear();
  for (std::size_t i = 0; i < FAssociations.size(); ++i) {
    const TAssociation& a = FAssociations[i];
    form.ImageList.append(ListIcon(a));
    form.AddType(Q(a.Extensions).toUpper(), Q(a.Description), form.ImageList.value(int(i)),
                 IsAssociated(a));
  }
  form.TestAssocCheck->setChecked(FCheckOnAppStart);
  bool ok = RunDialog ? RunDialog(form) : form.exec() == QDialog::Accepted;
  if (!ok) return;
  for (std::size_t i = 0; i < FAssociations.size(); ++i) {
    if (form.IsTicked(int(i)))
      RegisterAssociation(FAssociations[i]);
    else
      UnregisterAssociation(FAssociations[i]);
  }
  FCheckOnAppStart = form.TestAssocCheck->isChecked();
}
