#include "FileCommands.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <vector>

#include "Guarded.h"
#include "OpenFileRecord.h"
#include "TrayLink.h"
#include "core/AppDocument.h"
#include "core/Services.h"
#include "recovery/RecoveryOffer.h"
#include "recovery/SnapshotScheduler.h"
#include "settings/SettingValue.h"
#include "settings/SettingsStore.h"
#include "widgets/FileDialogs.h"

namespace {

std::string DirectoryOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

// Paths are kept absolute and clean: the recent files and the tray open them from anywhere.
std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  return QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteFilePath()).toStdString();
}

bool FileExists(const std::string& path) {
  return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

}  // namespace

TFileCommands::TFileCommands(TAppDocument& document, SettingsStore& settings, IPrompts& prompts,
                             IFileDialogs& dialogs, TSnapshotScheduler& recovery,
                             const std::filesystem::path& openFilesFolder, ITrayLink* tray)
    : FDocument(document),
      FSettings(settings),
      FPrompts(prompts),
      FDialogs(dialogs),
      FRecovery(recovery),
      FTray(tray),
      FOpenFiles(std::make_unique<TOpenFileRecord>(openFilesFolder)) {}

TFileCommands::~TFileCommands() = default;

// A password request the user cancelled is no failure to show.
template <class Step>
bool TFileCommands::Guarded(Step step) {
  return RunGuarded(step, [this](const std::exception& error) {
    if (!dynamic_cast<const EAbort*>(&error)) ShowError(error);
  });
}

void TFileCommands::OpenStartupDocument(const QStringList& arguments) {
  if (!arguments.isEmpty()) {
    if (arguments.first() == "-zabotrayoptions") return;
    OpenAtStart(arguments.first().toStdString());
    return;
  }
  switch (FSettings.GetInt("Startup")) {
    case 0:
      FileNew();
      break;
    case 1:
      FileNew();
      FileOpen();
      break;
    case 2: {
      std::string recent = FSettings.RecentFile(0);
      if (FileExists(recent))
        OpenAtStart(recent);
      else
        FileNew();
      break;
    }
    case 3: {
      std::string file = FSettings.GetString("StartupFile");
      if (FileExists(file))
        OpenAtStart(file);
      else
        FileNew();
      break;
    }
    default:
      break;
  }
}

void TFileCommands::OpenAtStart(const std::string& path) {
  // Declined because another Zabo has the file: a new document, as for a file that is gone.
  bool declined = false;
  Guarded([&] { declined = !OpenFileSteps(path, TRecentStep::AfterLoad); });
  if (declined) FileNew();
}

bool TFileCommands::OpenFileSteps(const std::string& given, TRecentStep recent) {
  const std::string path = AbsolutePath(given);
  if (!MayOpenHere(path)) return false;
  const std::string previous = FDocument.FileName();
  FDocument.SetFileName(path);
  // A dropped file enters the recent files before it is read, also when reading then fails.
  if (recent == TRecentStep::BeforeLoad) AddRecentFile(FDocument.FileName());
  try {
    FDocument.LoadDocument();
  } catch (const EAbort&) {
    // No password: nothing was read, and the document stays as it was, under its own name.
    FDocument.SetFileName(previous);
    return false;
  } catch (...) {
    if (!FDocument.LoadTouched()) {
      FDocument.SetFileName(previous);
      throw;
    }
    // What was read so far is not that file: a later Save must ask for a name instead of
    // writing the fragment over it. A fragment is worth asking about before it goes; nothing
    // at all is not.
    FDocument.SetHasFile(false);
    FOpenFiles->Release();
    UpdateCaption();
    FDocument.SetModified(FDocument.Groups().Count() > 0);
    throw;
  }
  FOpenFiles->Claim(path);
  if (recent == TRecentStep::AfterLoad) AddRecentFile(FDocument.FileName());
  UpdateCaption();
  ShowOpened();
  FDocument.SetModified(false);
  FDocument.SetHasFile(true);
  return true;
}

bool TFileCommands::MayOpenHere(const std::string& path) {
  if (!FOpenFiles->OpenElsewhere(path)) return true;
  return FPrompts.MessageBox(
             "Soubor " + path + " je už otevřen v jiném okně Zabo. Přesto ho otevřít?", AppName,
             TMsgIcon::Question, TMsgButtons::YesNo) == TMsgResult::Yes;
}

void TFileCommands::OpenDroppedFile(const std::string& given) {
  if (!AskSaveChanges(FDocument.DisplayName())) return;
  const std::string path = AbsolutePath(given);
  Guarded([&] {
    if (OpenFileSteps(path, TRecentStep::BeforeLoad)) SetDialogFolders(path);
  });
}

void TFileCommands::OpenAsNew(const std::string& path) {
  // Opened like a recovered copy: the notebook has no file of its own until it is saved.
  if (!OpenFileSteps(path, TRecentStep::Skip)) return;
  FDocument.SetFileName(UntitledFileName);
  FOpenFiles->Release();
  FDocument.SetDiskStamp(std::nullopt);
  UpdateCaption();
  FDocument.SetHasFile(false);
  FDocument.SetModified(true);
}

void TFileCommands::OfferRecovery() {
  ::OfferRecovery(FRecovery.Store(), FPrompts,
                  [this](const TOrphan& orphan) { return RestoreSnapshot(orphan); });
}

bool TFileCommands::RestoreSnapshot(const TOrphan& orphan) {
  if (!AskSaveChanges(FDocument.FileName())) return false;
  const std::string& original = orphan.Info.FileName;
  if (!FRecovery.Adopt(orphan, original)) return false;
  // A locked document's copy is locked too: its password is asked under the document's name.
  FRestoring = original.empty() ? std::string(UntitledFileName) : original;
  bool opened = false;
  const bool ran = Guarded([&] { opened = OpenFileSteps(FRecovery.SnapshotPath(), TRecentStep::Skip); });
  FRestoring.clear();
  if (!opened && !FDocument.LoadTouched()) {
    // A locked copy without its password (or refused before anything was read): the document
    // stays as it was, and the copy waits in old/, where it opens with the password.
    FRecovery.SetAside();
    return false;
  }
  const bool read = ran;
  FDocument.SetFileName(original.empty() ? UntitledFileName : original);
  FOpenFiles->Claim(read ? original : std::string());
  UpdateCaption();
  if (!read) {
    FRecovery.SetAside();
    return false;
  }
  FDocument.SetHasFile(!original.empty());
  // The file as the crashed program knew it: a change made to it since is noticed on saving.
  FDocument.SetDiskStamp(orphan.Info.Stamp);
  FDocument.SetModified(true);
  FRecovery.MarkCurrent();
  return true;
}

std::string TFileCommands::PasswordName(const std::string& path) const {
  return ExtractFileName(FRestoring.empty() ? path : FRestoring);
}

void TFileCommands::SetDialogFolders(const std::string& path) {
  QString folder = QString::fromStdString(DirectoryOf(path));
  FSettings.SetPropertyValue("OpenDlg.InitialDir", folder.toStdString());
  FSettings.SetPropertyValue("SaveDlg.InitialDir", folder.toStdString());
}

bool TFileCommands::AskSaveChanges(const std::string& name) {
  if (!FDocument.Modified()) return true;
  TMsgResult answer = FPrompts.MessageBox("Uložit změny v souboru \"" + name + "\"?", AppName,
                                          TMsgIcon::Question, TMsgButtons::YesNoCancel);
  if (answer == TMsgResult::Cancel) return false;
  // A save dialog cancelled after Yes stops the command too: going on would throw away the
  // changes the user has just asked to keep.
  bool saved = false;
  if (answer == TMsgResult::Yes) return Guarded([&] { saved = SaveSteps(); }) && saved;
  return true;
}

void TFileCommands::FileNew() {
  if (!AskSaveChanges(FDocument.FileName())) return;
  Guarded([&] {
    FDocument.SetFileName(UntitledFileName);
    FOpenFiles->Release();
    FDocument.NewDocument();
    UpdateCaption();
    FDocument.SetModified(false);
    FDocument.SetHasFile(false);
  });
}

void TFileCommands::FileOpen() {
  if (!AskSaveChanges(FDocument.FileName())) return;
  TFileDialogRequest request;
  request.InitialDir =
      QString::fromStdString(SettingToString(FSettings.PropertyValue("OpenDlg.InitialDir")));
  // A document without a file has only a placeholder name, which no file to open bears.
  if (FDocument.HasFile())
    request.FileName = QString::fromStdString(ExtractFileName(FDocument.FileName()));
  request.FilterIndex = SettingToInt(FSettings.PropertyValue("OpenDlg.FilterIndex"));
  std::optional<TFileDialogChoice> choice = FDialogs.OpenFile(request);
  if (!choice) return;
  FSettings.SetPropertyValue("OpenDlg.FilterIndex", static_cast<std::int32_t>(choice->FilterIndex));
  std::string path = choice->Path.toStdString();
  Guarded([&] {
    if (OpenFileSteps(path, TRecentStep::AfterLoad)) SetDialogFolders(path);
  });
}

void TFileCommands::PFormSettingsMRUClick(const std::string& path) {
  if (!AskSaveChanges(FDocument.FileName())) return;
  Guarded([&] {
    if (OpenFileSteps(path, TRecentStep::Skip)) SetDialogFolders(path);
  });
}

bool TFileCommands::SaveSteps() {
  if (!FDocument.HasFile()) return SaveAsSteps();
  // Another program (another Zabo, a sync tool) wrote the file since we read it: its work is not
  // thrown away without asking.
  if (FDocument.FileChangedOnDisk() &&
      FPrompts.MessageBox("Soubor " + FDocument.FileName() +
                              " byl mezitím změněn jiným programem. Přesto ho přepsat?",
                          AppName, TMsgIcon::Warning, TMsgButtons::YesNo) != TMsgResult::Yes)
    return false;
  FDocument.SaveDocument();
  FDocument.SetModified(false);
  FDocument.SetHasFile(true);
  return true;
}

bool TFileCommands::SaveAsSteps() {
  TFileDialogRequest request;
  request.InitialDir =
      QString::fromStdString(SettingToString(FSettings.PropertyValue("SaveDlg.InitialDir")));
  request.FileName = QString::fromStdString(ExtractFileName(FDocument.FileName()));
  request.FilterIndex = SettingToInt(FSettings.PropertyValue("SaveDlg.FilterIndex"));
  std::optional<TFileDialogChoice> choice = FDialogs.SaveFile(request);
  if (!choice) return false;
  FSettings.SetPropertyValue("SaveDlg.FilterIndex", static_cast<std::int32_t>(choice->FilterIndex));
  std::string path = AbsolutePath(WithDocumentExt(choice->Path, choice->FilterIndex).toStdString());
  // Only a notebook file can be locked; the copy in another format is readable by anyone.
  if (FDocument.Locked() && !IsNativeFileName(path) &&
      FPrompts.MessageBox("Soubor „" + ExtractFileName(path) +
                              "“ nebude zamčený heslem a kdokoli si ho přečte. Přesto ho uložit?",
                          AppName, TMsgIcon::Warning, TMsgButtons::YesNo) != TMsgResult::Yes)
    return false;
  FDocument.SetFileName(path);
  FDocument.SaveDocument();
  FOpenFiles->Claim(path);
  AddRecentFile(FDocument.FileName());
  UpdateCaption();
  FDocument.SetModified(false);
  FDocument.SetHasFile(true);
  SetDialogFolders(path);
  return true;
}

bool TFileCommands::SaveLockChange() {
  bool saved = false;
  const bool inPlace = FDocument.HasFile() && IsNativeFileName(FDocument.FileName());
  const bool done = Guarded([&] { saved = inPlace ? SaveSteps() : SaveAsSteps(); }) && saved;
  if (done) NoteManualSave();
  return done;
}

void TFileCommands::FileSave() {
  if (Guarded([&] { SaveSteps(); }) && !FDocument.Modified()) NoteManualSave();
}

void TFileCommands::FileSaveAs() {
  if (Guarded([&] { SaveAsSteps(); }) && !FDocument.Modified()) NoteManualSave();
}

void TFileCommands::UpdateCaption() {
  ShowCaption(QString::fromStdString(FDocument.DisplayName()) + " - " + AppName);
}

void TFileCommands::AddRecentFile(const std::string& path) {
  FSettings.AddRecent(path);
  if (!FTray) return;
  // The tray shows the nine the menu shows; the list in memory is cut only when it is saved.
  std::vector<std::string> files;
  for (int i = 0; i < SettingsStore::MaxRecentFiles; ++i)
    if (std::string file = FSettings.RecentFile(i); !file.empty()) files.push_back(file);
  FTray->SendRecentFiles(files);
}
