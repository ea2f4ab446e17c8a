// Registers the program's file types with the desktop, tests whether they are in place, and
// offers them in the association dialog, at start and from the Settings menu.
//
// A type lives in the user's own folders, in the desktop's usual places:
//   $XDG_DATA_HOME/mime/packages/<FileTypeName>.xml   the type, its description, globs, magic
//   $XDG_DATA_HOME/icons/hicolor/*/mimetypes/<icon>   the document icon
//   $XDG_DATA_HOME/applications/<entry>.desktop        what a double click runs
//   $XDG_CONFIG_HOME/mimeapps.list                     the type's default application
// The default application found before ours is kept in the registry so that unregistering
// can give it back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "associations/FAObjects.h"

class QByteArray;
class QWidget;
class TCheckForm;
class TRegistry;

struct TDesktopFolders {
  std::string DataHome;    // $XDG_DATA_HOME, else ~/.local/share
  std::string ConfigHome;  // $XDG_CONFIG_HOME, else ~/.config
  // Relative or empty variables fall back to the defaults; without HOME a folder stays empty
  // and nothing is written there.
  static TDesktopFolders FromEnvironment();
};

// Shows the dialog modally; true when the user pressed OK.
using TCheckDialogRunner = std::function<bool(TCheckForm&)>;

class TFileAssociations {
 public:
  // The "_" values live below this key, one subkey per file type.
  static constexpr const char* ClassesKey = "Software\\Classes";

  // The program's own table; folders from the environment, this program's path and the
  // application's title as they are now.
  TFileAssociations(TRegistry& registry, QWidget* owner = nullptr);

  TAssociations& Associations() { return FAssociations; }
  bool CheckOnAppStart() const { return FCheckOnAppStart; }
  void SetCheckOnAppStart(bool on) { FCheckOnAppStart = on; }
  bool StartupCheck() const { return FStartupCheck; }

  TDesktopFolders Folders;
  std::string ProgramPath;
  std::string ApplicationTitle;
  // Null: the dialog's own exec().
  TCheckDialogRunner RunDialog;

  // Each piece that cannot be written is skipped; a registry that cannot be written throws.
  void RegisterAssociation(const TAssociation& a);
  // Removes the type only when its package still carries our description; gives the
  // remembered default application back.
  void UnregisterAssociation(const TAssociation& a);
  // Every piece present with exactly the content registering would write.
  bool IsAssociated(const TAssociation& a) const;
  bool AllAssociated() const;
  // Installed by the program's package (or `cmake --install`) beside its own bin folder: the
  // desktop's MIME database knows the type and the program's menu entry is there, and the
  // user's own default application for the type is no other program.
  bool InstalledWithTheProgram(const TAssociation& a) const;
  void ShowCheckDialog();
  // When CheckOnAppStart is on and a type is neither registered for the user nor installed
  // with the program, the dialog with its first text (which says double clicks do not work).
  void RunStartupTest();
  // An installed program takes over what a build of it (or a program since removed) left in the
  // user's applications folder: our document entry is written anew for this program, and our
  // menu entry, which would only hide the package's, goes. Entries that name this program, or
  // that are not ours, stay as they are.
  void TakeOverOwnEntries();

  static std::vector<std::string> SplitExtensions(const std::string& text);

  // Where each piece lives, and the icon files a type gets (path below the hicolor theme,
  // bytes); for the tests and the dialog.
  std::string PackagePath(const TAssociation& a) const;
  std::string DesktopEntryPath(const TAssociation& a) const;
  std::string MimeAppsPath() const;
  std::string IconThemePath() const;
  std::vector<std::pair<std::string, QByteArray>> IconFiles(const TAssociation& a) const;

 private:
  std::string RememberedKey(const TAssociation& a) const;

  TRegistry& FRegistry;
  QWidget* FOwner;
  TAssociations FAssociations;
  bool FCheckOnAppStart = true;
  bool FStartupCheck = false;
};
