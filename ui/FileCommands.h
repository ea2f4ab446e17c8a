// The window's file commands: "Nový", "Otevřít...", "Uložit", "Uložit jako...", a recent file, a
// file dropped on the window, the document the program starts with, and a recovered copy taken
// back as the document. The question about unsaved changes serves the window's other commands
// too. The window wires the commands to its menu entries and drop target and gives them its
// error box and title.
#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class IFileDialogs;
class IPrompts;
class ITrayLink;
class SettingsStore;
class TAppDocument;
class TOpenFileRecord;
class TSnapshotScheduler;
struct TOrphan;

// The caption of the program's questions and the end of the window's title.
inline constexpr const char* AppName = "Zabo";

class TFileCommands {
 public:
  // openFilesFolder: where running Zabos note their open files (empty: nothing is noted).
  // tray: ZaboTray's link when the tray was found; it hears of each new recent file.
  TFileCommands(TAppDocument& document, SettingsStore& settings, IPrompts& prompts,
                IFileDialogs& dialogs, TSnapshotScheduler& recovery,
                const std::filesystem::path& openFilesFolder, ITrayLink* tray);
  ~TFileCommands();

  // The window's part: its error box, its title, what it shows of a document just opened (the
  // active row at the top of the tree, the editor focused) and its note of a save by hand.
  std::function<void(const std::exception&)> ShowError;
  std::function<void(const QString&)> ShowCaption;
  std::function<void()> ShowOpened;
  std::function<void()> NoteManualSave;

  // The file of the command line, else what the start-up setting asks for; a failure is shown.
  void OpenStartupDocument(const QStringList& arguments);
  void FileNew();
  void FileOpen();
  void FileSave();
  void FileSaveAs();
  void PFormSettingsMRUClick(const std::string& path);
  void OpenDroppedFile(const std::string& path);
  // A notebook file opened as a new document without a file (an import's result).
  void OpenAsNew(const std::string& path);
  // Offers back what a Zabo that did not end cleanly left unsaved.
  void OfferRecovery();
  // The save-changes question; false when the caller must stop.
  bool AskSaveChanges(const std::string& name);
  void UpdateCaption();
  void AddRecentFile(const std::string& path);
  // The name a locked file's password is asked under: the file's own, or for a recovered copy
  // the name of the document it was taken of.
  std::string PasswordName(const std::string& path) const;
  // Puts a change of the document's lock on disk at once: a notebook file is saved in place,
  // any other document through Save As. False when nothing was saved (cancelled or failed).
  bool SaveLockChange();

 private:
  // Opens P: name, load, (recent list), caption, tree scroll, focus, flags. Throws on failure;
  // false when the user chose not to open a file another Zabo has open, or gave no password
  // (the document then stays as it was).
  enum class TRecentStep { Skip, AfterLoad, BeforeLoad };
  bool OpenFileSteps(const std::string& path, TRecentStep recent);
  bool MayOpenHere(const std::string& path);
  void OpenAtStart(const std::string& path);
  // Each returns false when the user cancelled the save dialog (nothing was saved).
  bool SaveSteps();
  bool SaveAsSteps();
  void SetDialogFolders(const std::string& path);
  // The orphan's changes as the document: bound to its file, modified. False when not restored.
  bool RestoreSnapshot(const TOrphan& orphan);
  template <class Step>
  bool Guarded(Step step);

  TAppDocument& FDocument;
  SettingsStore& FSettings;
  IPrompts& FPrompts;
  IFileDialogs& FDialogs;
  TSnapshotScheduler& FRecovery;
  ITrayLink* FTray;
  std::unique_ptr<TOpenFileRecord> FOpenFiles;
  std::string FRestoring;  // the document whose recovered copy is being read
};
