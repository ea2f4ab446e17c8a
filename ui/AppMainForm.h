// The main window: the hub that owns the document, listens to every model object and wires the
// tree, the editor, the title panel, the status bar and the file commands together. It also
// runs the help commands.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "core/AppDocument.h"
#include "core/ZBDocumentObjects.h"
#include "settings/Placement.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class IFileDialogs;
class IPasswordPrompts;
class TLockCommands;
class TPrintCommands;
class TInterchangeCommands;
class IShell;
class ITrayLink;
class SettingsStore;
class TCheckForm;
class TEditorAdapter;
class TEditorPane;
class TEditorSpelling;
class TFileCommands;
class TFileAssociations;
class TModifiedPanel;
class TPageTextEdit;
class TPageTree;
class TRegistry;
class TSnapshotScheduler;
class QToolBar;
class TSearchReplaceBar;
class TStandardBar;
class TTreeBar;
class TUndoListForm;
class TViewSwitches;
class TTopPanel;

// What the window works with. Null entries get the desktop's own implementations.
struct TMainFormContext {
  TRegistry* Registry = nullptr;  // required
  IPrompts* Prompts = nullptr;
  IClipboard* Clipboard = nullptr;
  ITicks* Ticks = nullptr;
  IFileDialogs* FileDialogs = nullptr;
  IPasswordPrompts* Passwords = nullptr;  // the questions about locked notebooks' passwords
  IShell* Shell = nullptr;
  ITrayLink* TrayLink = nullptr;  // none: the tray is never found
  QStringList Arguments;          // the command line without the program's name
  // Where running Zabos note their open files; none: the user's runtime folder.
  std::optional<std::filesystem::path> OpenFilesFolder;
  // Runs the association dialog; null: modally, for the user. True for OK.
  std::function<bool(TCheckForm&)> RunCheckDialog;
  // Where spelling dictionaries are looked for; none: the desktop's folders.
  std::optional<std::vector<std::string>> DictionaryFolders;
};

class TMainForm : public QMainWindow,
                  public IDocumentListener,
                  public IZBDPageListener,
                  public IZBDPagesListener,
                  public IZBDGroupListener,
                  public IZBDGroupsListener {
  Q_OBJECT

 public:
  explicit TMainForm(const TMainFormContext& context, QWidget* parent = nullptr);
  ~TMainForm() override;

  // ---- Parts and controls ----
  TAppDocument* Document() const { return FDocument.get(); }
  SettingsStore& Settings() const { return *FSettings; }
  TPageTree* Tree() const { return FTree; }
  TFileAssociations& FileAssociations() const { return *FFileAssociations; }
  TSearchReplaceBar* SearchReplaceBar() const { return FSearchBar; }
  TStandardBar* StandardBar() const { return FStandardBar; }
  TTreeBar* TreeBar() const { return FTreeBar; }
  TViewSwitches& Views() const { return *FViews; }
  TUndoListForm* UndoListWindow() const { return FUndoListWindow; }
  // The copy of unsaved changes kept on disk in case the program does not end cleanly.
  TSnapshotScheduler& Recovery() const { return *FRecovery; }
  // The three toolbars in the order their places are kept.
  std::vector<QToolBar*> Toolbars() const;
  TEditorAdapter& Editor() const { return *FEditor; }
  // Locking the notebook with a password: the commands and the document's lock service.
  TLockCommands& Locking() const { return *FLocking; }
  // The editing behaviour of PageText: typing, the Edit and Insert commands, the idle routine.
  TEditorPane& Pane() const { return *FPane; }
  // Spell checking in PageText and its entries in the Settings menu.
  TEditorSpelling& Spelling() const { return *FSpelling; }
  TPageTextEdit* PageText = nullptr;
  TTopPanel* TopPanel = nullptr;
  QLabel* PageTitle = nullptr;
  QSplitter* Splitter = nullptr;
  // Panels 0, 2 and 3 are labels; panel 1 draws the modified mark and is ModifiedPanel.
  QLabel* StatusPanels[4] = {};
  TModifiedPanel* ModifiedPanel = nullptr;

  // ---- Menus ----
  QMenu* FileMenu = nullptr;
  QMenu* RecentFilesItem = nullptr;
  QAction *NewItem = nullptr, *OpenItem = nullptr, *SaveItem = nullptr, *SaveAsItem = nullptr,
          *PrintItem = nullptr, *PrintSetupItem = nullptr, *QuitItem = nullptr;
  QMenu* EditMenu = nullptr;
  QAction *UndoItem = nullptr, *RedoItem = nullptr;
  QMenu* ViewMenu = nullptr;
  QMenu* ViewPopup = nullptr;
  QMenu* ToolbarsItem = nullptr;  // "&Panely nástrojů"
  QMenu* ToolbarPopup = nullptr;
  QAction* AlwaysOnTopItem = nullptr;
  QMenu* SettingsMenu = nullptr;
  QAction *FileAssocItem = nullptr, *OptionsItem = nullptr;
  QMenu* HelpMenu = nullptr;
  QAction *ManualItem = nullptr, *WWWItem = nullptr, *AboutItem = nullptr;

  // ---- Fields of the window ----
  bool TrayFound = false;
  std::string TrayProgramPath;
  bool TrayOptionsMode = false;

  // ---- File commands (TFileCommands runs them; printing is TPrintCommands') ----
  void FileNew();
  void FileOpen();
  void FileSave();
  void FileSaveAs();
  void FilePrint();
  void FilePrintSetup();
  void FileQuit();
  void PFormSettingsMRUClick(const std::string& path);
  // The save-changes question; false when the caller must stop.
  bool AskSaveChanges(const std::string& name);
  void UpdateCaption();
  void AddRecentFile(const std::string& path);
  void ShowLongHint(const QString& hint);
  // A file dropped on the window opens as the document; a link dropped on the editor is inserted
  // at the caret as one step.
  void OpenDroppedFile(const std::string& path);
  void InsertDroppedLink(const std::string& link);
  // Offers back what a Zabo that did not end cleanly left unsaved; asked once the window shows.
  void OfferRecovery();

  // ---- Settings commands ----
  // The options dialog; its values reach the window and the settings on OK.
  void Options();
  void ToolsFileAssoc();

  // ---- Help commands ----
  void Manual();
  void HelpWWW();
  void HelpAbout();
  void SetAlwaysOnTop(bool on);
  bool AlwaysOnTop() const;
  // Slides the program's name through the editor and puts the text back; the document stays.
  void PlayNameAnimation(int frameDelayMs = 27, int holdMs = 2000);

  // ---- Editor and title routines ----
  void ShowActiveTitle();
  void LoadEditorFromActive();
  void ShowCaretPosition();
  void PushEditorSelection();
  void RebuildTree();
  void UndoBtnDropdown();
  void RedoBtnDropdown();
  // Runs a step with the tree, the title and the editor left alone; they show the end state
  // once the step is over, however many items it made active on its way.
  void RunWithViewsQuiet(const std::function<void()>& step);
  // The active item's row at the top of the tree.
  void ScrollTreeToActive();

  // ---- Listener interfaces ----
  void ActiveChanged(TAppDocument* document) override;
  void StructureChanging(TAppDocument* document) override;
  void StructureChanged(TAppDocument* document) override;
  void DocumentOperationBegin(TAppDocument* document) override;
  void DocumentOperationEnd(TAppDocument* document) override;
  void PageNameChanged(TZBDPage* page) override;
  void PageTextChanged(TZBDPage* page) override;
  void PageSelStartChanged(TZBDPage* page) override;
  void PageSelLengthChanged(TZBDPage* page) override;
  void PageInserted(TZBDPages* pages, std::int32_t index) override;
  void PagesExchanging(TZBDPages* pages, std::int32_t index1, std::int32_t index2) override;
  void PageDeleting(TZBDPages* pages, std::int32_t index) override;
  void GroupNameChanged(TZBDGroup* group) override;
  void GroupExpandedChanged(TZBDGroup* group) override;
  void GroupTagChanged(TZBDGroup* group) override;
  void GroupTextChanged(TZBDGroup* group) override;
  void GroupSelStartChanged(TZBDGroup* group) override;
  void GroupSelLengthChanged(TZBDGroup* group) override;
  void GroupInserted(TZBDGroups* groups, std::int32_t index) override;
  void GroupsExchanging(TZBDGroups* groups, std::int32_t index1, std::int32_t index2) override;
  void GroupDeleting(TZBDGroups* groups, std::int32_t index) override;

  // Shows a failure in a message box with its own text.
  void ShowError(const std::exception& error);

 protected:
  QMenu* createPopupMenu() override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateFileAssociations();
  void CreateControls();
  void CreateMenus();
  void BindSettings();
  void FormCreate();
  // Hands an address to the desktop; its refusal is shown, not swallowed.
  void OpenAddress(const std::string& address, bool isFile);
  // Hints of a menu that pops up by itself (and of its submenus) go to the status bar too.
  void ForwardHints(QObject* hintTarget);
  void RebuildRecentMenu();
  void UpdateEditor(const std::string& text, std::int32_t selStart, std::int32_t selLength);
  bool IsActiveItem(const TZBDGroup* group) const;
  bool IsActiveItem(const TZBDPage* page) const;
  void CreateEditorPane();
  void CreateSpelling();
  void CreateToolbars();
  void CreateSearchBar();
  void RunUndoList(bool redo);
  void FloatToolbarsWhenExposed(int attempts);
  void ReclaimFocus(QPointer<QWidget> focus, int attempts);
  // The editor follows the active item's text and selection (a page, or a group itself).
  template <class Item>
  void MirrorText(Item* item);
  template <class Item>
  void MirrorSelStart(Item* item);
  template <class Item>
  void MirrorSelLength(Item* item);
  template <class Step>
  bool Guarded(Step step);

  TMainFormContext FContext;
  std::unique_ptr<IPrompts> FOwnPrompts;
  std::unique_ptr<IClipboard> FOwnClipboard;
  std::unique_ptr<ITicks> FOwnTicks;
  std::unique_ptr<IFileDialogs> FOwnFileDialogs;
  std::unique_ptr<IShell> FOwnShell;
  std::unique_ptr<SettingsStore> FSettings;
  std::unique_ptr<TFileAssociations> FFileAssociations;
  std::unique_ptr<TEditorAdapter> FEditor;
  std::unique_ptr<IPasswordPrompts> FOwnPasswords;
  std::unique_ptr<TLockCommands> FLocking;  // before the document: its saves and snapshots use it
  std::unique_ptr<TAppDocument> FDocument;
  std::unique_ptr<TSnapshotScheduler> FRecovery;
  std::unique_ptr<TPrintCommands> FPrinting;
  std::unique_ptr<TInterchangeCommands> FInterchange;
  std::unique_ptr<TFileCommands> FFiles;
  TEditorPane* FPane = nullptr;  // a child of PageText
  TEditorSpelling* FSpelling = nullptr;  // a child of PageText
  TPageTree* FTree = nullptr;
  TSearchReplaceBar* FSearchBar = nullptr;
  TStandardBar* FStandardBar = nullptr;
  TTreeBar* FTreeBar = nullptr;
  TViewSwitches* FViews = nullptr;
  TUndoListForm* FUndoListWindow = nullptr;
  // While positive the views wait; what they missed is noted and shown at the end.
  int FViewsQuiet = 0;
  bool FActivePending = false;
  bool FScrollPending = false;
  QWidget* FRightPane = nullptr;
  bool FShown = false;
  bool FToolbarsSaved = false;  // at the close, before the window hid its floating toolbars
  // The tree's width as the user left it; a window that was never shown keeps the stored one.
  int FTreeWidth = 200;
  // Stored instead of the window's size where the platform hides positions: there the window
  // manager may tile the window, and a tile's size is not the user's.
  TUserSize FUserSize;
};

// The eight rows of block-letter art and one frame's line j (frame i of 0..48).
extern const char* const NameArt[8];
std::string NameAnimationLine(int frame, int line);
