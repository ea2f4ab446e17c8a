#include "AppMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "AboutDlg.h"
#include "DragDrop.h"
#include "EditorAdapter.h"
#include "EditorPane.h"
#include "FileCommands.h"
#include "Guarded.h"
#include "OpenFileRecord.h"
#include "InterchangeCommands.h"
#include "LockCommands.h"
#include "PasswordDialog.h"
#include "NumberRowKeys.h"
#include "OptionsRunner.h"
#include "PageTree.h"
#include "SearchReplaceBar.h"
#include "ToolBars.h"
#include "ToolbarState.h"
#include "TopPanel.h"
#include "TrayLink.h"
#include "UndoListForm.h"
#include "ViewSwitches.h"
#include "EditorSpelling.h"
#include "spelling/Dictionaries.h"
#include "spelling/SpellingService.h"
#include "associations/FACheckForm.h"
#include "associations/FileAssociations.h"
#include "common/CommandLine.h"
#include "common/ProgramFiles.h"
#include "core/SysErrors.h"
#include "pictures/PanelPicture.h"
#include "platform/QtServices.h"
#include "platform/QtText.h"
#include "printing/PrintCommands.h"
#include "recovery/SnapshotScheduler.h"
#include "settings/FormSettings.h"
#include "settings/SettingsStore.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FileDialogs.h"
#include "widgets/FontSettings.h"
#include "widgets/Hints.h"
#include "widgets/Tahoma.h"

namespace {
constexpr const char* WebPath = "/php/redirect.php?what=zabo&version=1.90";
// The copyright line, the contact address and the web host are settings of the build.
const QString Copyright = QString::fromUtf8(ZABO_COPYRIGHT);

QString WebAddress() {
  return QStringLiteral("http://%1/").arg(ZABO_WEB_HOST);
}

QString EmailAddress() {
  return QString::fromUtf8(ZABO_EMAIL);
}

// "short|long": the short part is the tooltip, the long part goes to the status bar.
QAction* AddCommand(QMenu* menu, const QString& caption, const QString& hint,
                    const QKeySequence& shortcut = {}) {
  auto* action = menu->addAction(caption);
  SetHint(action, hint);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  return action;
}

// Wayland keeps a window's place to the compositor: the program reads 0, 0 and cannot set it.
bool PlatformReportsPositions() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and tear-down

TMainForm::TMainForm(const TMainFormContext& context, QWidget* parent)
    : QMainWindow(parent), FContext(context) {
  setObjectName("MainForm");
  setFont(QFont("Tahoma", 8));
  resize(701, 388);
  setWindowTitle(QString::fromUtf8(UntitledFileName));
  if (!FContext.Prompts) {
    FOwnPrompts = std::make_unique<TQtPrompts>(this);
    FContext.Prompts = FOwnPrompts.get();
  }
  if (!FContext.Clipboard) {
    FOwnClipboard = std::make_unique<TQtClipboard>();
    FContext.Clipboard = FOwnClipboard.get();
  }
  if (!FContext.Ticks) {
    FOwnTicks = std::make_unique<TQtTicks>();
    FContext.Ticks = FOwnTicks.get();
  }
  if (!FContext.FileDialogs) {
    FOwnFileDialogs = std::make_unique<TQtFileDialogs>(this);
    FContext.FileDialogs = FOwnFileDialogs.get();
  }
  if (!FContext.Passwords) {
    FOwnPasswords = std::make_unique<TDialogPasswords>(this);
    FContext.Passwords = FOwnPasswords.get();
  }
  if (!FContext.Shell) {
    FOwnShell = std::make_unique<TQtShell>();
    FContext.Shell = FOwnShell.get();
  }
  // The desktop's late refusals (the manual, the web page, links) are told like the early ones.
  FContext.Shell->Refused = [this](const std::string& address) {
    ShowError(Exception(CannotOpenMessage(address)));
  };
  // The store loads before the window's own set-up, which already reads its values.
  FSettings = CreateMainFormStore(*FContext.Registry);
  FSettings->LoadSettings();
  CreateFileAssociations();
  CreateControls();
  CreateMenus();
  FormCreate();
}

// The association test runs once the store has restored its switch, before the window's
// set-up, so its dialog comes before the window (also when only ZaboTray's options show).
void TMainForm::CreateFileAssociations() {
  FFileAssociations = std::make_unique<TFileAssociations>(*FContext.Registry, this);
  FFileAssociations->RunDialog = FContext.RunCheckDialog;
  if (!FFileAssociations->RunDialog)
    FFileAssociations->RunDialog = [](TCheckForm& form) {
      FixFormFont(&form);
      return form.exec() == QDialog::Accepted;
    };
  TFileAssociations& associations = *FFileAssociations;
  FSettings->BindBool(
      "FileAssociations.CheckOnAppStart",
      [&associations] { return associations.CheckOnAppStart(); },
      [&associations](bool on) { associations.SetCheckOnAppStart(on); });
  Guarded([&] {
    associations.TakeOverOwnEntries();
    associations.RunStartupTest();
  });
}

void TMainForm::CreateControls() {
  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName("Splitter");
  Splitter->setHandleWidth(2);
  Splitter->setChildrenCollapsible(false);
  setCentralWidget(Splitter);

  FRightPane = new QWidget(Splitter);
  auto* right = new QVBoxLayout(FRightPane);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  TopPanel = new TTopPanel(*FSettings, FRightPane);
  PageTitle = TopPanel->PageTitle;
  right->addWidget(TopPanel);

  PageText = new TPageTextEdit(FRightPane);
  PageText->setObjectName("PageText");
  QFont mono("Courier New");
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(13);
  PageText->setFont(mono);
  right->addWidget(PageText, 1);
  FEditor = std::make_unique<TEditorAdapter>(PageText);

  static const int widths[4] = {60, 20, 70, 50};
  for (int i = 0; i < 4; ++i) {
    QFrame* panel;
    if (i == 1) {
      panel = ModifiedPanel = new TModifiedPanel(this);
    } else {
      // Only the last panel's width follows the window; it shows long texts cut short.
      StatusPanels[i] = i == 3 ? new TElidedLabel(this) : new QLabel(this);
      StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      if (i < 3) StatusPanels[i]->setAlignment(Qt::AlignCenter);
      panel = StatusPanels[i];
    }
    panel->setMinimumWidth(widths[i]);
    if (i < 3) panel->setFixedWidth(widths[i]);
    statusBar()->addWidget(panel, i == 3 ? 1 : 0);
  }
  statusBar()->setObjectName("StatusBar");
}

void TMainForm::CreateMenus() {
  FileMenu = menuBar()->addMenu("&Soubor");
  NewItem = AddCommand(FileMenu, "&Nový", "Nový|Vytvoří nový dokument.", QKeySequence::New);
  OpenItem = AddCommand(FileMenu, "&Otevřít...", "Otevřít|Otevře stávající dokument.",
                        Qt::CTRL | Qt::Key_O);
  RecentFilesItem = FileMenu->addMenu("&Poslední soubory");
  FileMenu->addSeparator();
  SaveItem =
      AddCommand(FileMenu, "&Uložit", "Uložit|Uloží aktivní dokument.", Qt::CTRL | Qt::Key_S);
  SaveAsItem = AddCommand(FileMenu, "Uložit &jako...",
                          "Uložit jako|Uloží aktivní dokument pod jiným jménem.");
  FileMenu->addSeparator();
  PrintItem =
      AddCommand(FileMenu, "&Tisk...", "Tisk|Vytiskne aktivní dokument.", Qt::CTRL | Qt::Key_P);
  PrintSetupItem =
      AddCommand(FileMenu, "&Nastavení tisku...", "Nastavení tisku|Nastaví parametry tiskárny.");
  FileMenu->addSeparator();
  QuitItem = AddCommand(FileMenu, "&Konec", "Konec|Ukončí aplikaci.", Qt::CTRL | Qt::Key_Q);
  connect(NewItem, &QAction::triggered, this, [this] { FileNew(); });
  connect(OpenItem, &QAction::triggered, this, [this] { FileOpen(); });
  connect(SaveItem, &QAction::triggered, this, [this] { FileSave(); });
  connect(SaveAsItem, &QAction::triggered, this, [this] { FileSaveAs(); });
  connect(PrintItem, &QAction::triggered, this, [this] { FilePrint(); });
  connect(PrintSetupItem, &QAction::triggered, this, [this] { FilePrintSetup(); });
  connect(QuitItem, &QAction::triggered, this, [this] { FileQuit(); });
  // Export and import come after everything the menu had before them.
  FileMenu->addSeparator();
  QAction* exportItem = AddCommand(FileMenu, "&Exportovat...",
                                   "Exportovat|Uloží dokument jako webovou stránku nebo jako "
                                   "složku souborů Markdown.");
  QAction* importItem = AddCommand(FileMenu, "I&mportovat...",
                                   "Importovat|Otevře jako nový dokument složku poznámek nebo "
                                   "dokument programu CherryTree.");
  exportItem->setObjectName("ExportItem");
  importItem->setObjectName("ImportItem");
  connect(exportItem, &QAction::triggered, this, [this] { FInterchange->FileExport(); });
  connect(importItem, &QAction::triggered, this, [this] { FInterchange->FileImport(); });

  EditMenu = menuBar()->addMenu("Úpr&avy");
  UndoItem =
      AddCommand(EditMenu, "&Zpět", "Zpět|Obnoví stav před poslední akcí.", Qt::CTRL | Qt::Key_Z);
  RedoItem = AddCommand(EditMenu, "Zn&ovu", "Znovu|Znovu provede akci vrácenou zpět.",
                        Qt::CTRL | Qt::Key_R);

  ViewMenu = menuBar()->addMenu("&Zobrazit");
  ToolbarsItem = ViewMenu->addMenu("&Panely nástrojů");
  ToolbarsItem->setObjectName("ToolbarsItem");
  ToolbarPopup = new QMenu(this);
  ToolbarPopup->setObjectName("ToolbarPopup");
  // Placed after the view switches once they exist.
  AlwaysOnTopItem = new QAction("&Vždy navrchu", this);
  AlwaysOnTopItem->setCheckable(true);
  connect(AlwaysOnTopItem, &QAction::triggered, this, [this](bool on) { SetAlwaysOnTop(on); });
  ViewPopup = new QMenu(this);
  // The view toggles it offers come with the toolbars and panels.
  ViewPopup->setObjectName("ViewPopup");
}

void TMainForm::BindSettings() {
  SettingsStore& store = *FSettings;
  store.BindInt(
      "PageTree.Width",
      [this] {
        if (FShown && FTree->PageTree->isVisible()) FTreeWidth = Splitter->sizes().value(0);
        return FTreeWidth;
      },
      [this](std::int32_t width) {
        if (width <= 0) return;
        FTreeWidth = width;
        Splitter->setSizes({width, std::max(1, this->width() - width)});
      });
  BindFontSettings(store, "PageTree", FTree->PageTree);
  store.BindPlacement([this] {
    TWindowPlacement placement;
    QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    placement.NormalBounds = {normal.left(), normal.top(), normal.width(), normal.height()};
    placement.State = isMaximized()   ? TWindowState::Maximized
                      : isMinimized() ? TWindowState::Minimized
                                      : TWindowState::Normal;
    QRect screen = this->screen()->geometry();
    placement.ScreenWidth = screen.width();
    placement.ScreenHeight = screen.height();
    if (!PlatformReportsPositions()) {
      // The window stands where the compositor put it, at 0, 0 as far as it knows.
      placement.PositionKnown = false;
      placement.SizeKnown = FUserSize.Known();
      placement.NormalBounds.Width = FUserSize.Width;
      placement.NormalBounds.Height = FUserSize.Height;
    }
    return placement;
  });
  QRect screen = this->screen()->geometry();
  TRect current{x(), y(), width(), height()};
  const TStoredPlacement& stored = store.StoredPlacement();
  TRestoredPlacement placed =
      RestorePlacement(stored, screen.width(), screen.height(), current, false);
  if (stored.Left == -1 && stored.Top == -1 && stored.Width == -1 && stored.Height == -1) {
    // Never placed: the window manager chooses where, at the size a desktop gives a main
    // window (three quarters of the free screen).
    QRect available = this->screen()->availableGeometry();
    resize(available.width() * 3 / 4, available.height() * 3 / 4);
  } else {
    setGeometry(placed.Bounds.Left, placed.Bounds.Top, placed.Bounds.Width, placed.Bounds.Height);
  }
  if (placed.State == TWindowState::Maximized) setWindowState(Qt::WindowMaximized);
  if (placed.State == TWindowState::Minimized) setWindowState(Qt::WindowMinimized);
  store.OnRecentMenuChanged = [this] { RebuildRecentMenu(); };
  RebuildRecentMenu();
}

void TMainForm::FormCreate() {
  // 1. Always on top.
  if (FSettings->GetBool("AlwaysOnTop")) SetAlwaysOnTop(true);
  // 2. Every model object made from now on reports to this window.
  DefaultDocumentListener = this;
  DefaultPageListener = this;
  DefaultPagesListener = this;
  DefaultGroupListener = this;
  DefaultGroupsListener = this;
  // 3, 4. ZaboTray, looked for once.
  TrayFound = FContext.TrayLink && FContext.TrayLink->FindTray();
  TrayProgramPath = (QCoreApplication::applicationDirPath() + "/zabotray").toStdString();
  // 6. The document and the tree that shows it.
  TServices services;
  services.Prompts = FContext.Prompts;
  services.Clipboard = FContext.Clipboard;
  services.Settings = FSettings.get();
  services.Ticks = FContext.Ticks;
  FLocking = std::make_unique<TLockCommands>(*FContext.Passwords, *FContext.Prompts);
  services.Lock = &FLocking->Service();
  FDocument = std::make_unique<TAppDocument>(services);
  FRecovery = std::make_unique<TSnapshotScheduler>(*FDocument);
  FFiles = std::make_unique<TFileCommands>(
      *FDocument, *FSettings, *FContext.Prompts, *FContext.FileDialogs, *FRecovery,
      FContext.OpenFilesFolder ? *FContext.OpenFilesFolder : TOpenFileRecord::DefaultFolder(),
      TrayFound ? FContext.TrayLink : nullptr);
  FFiles->ShowError = [this](const std::exception& error) { ShowError(error); };
  FFiles->ShowCaption = [this](const QString& caption) { setWindowTitle(caption); };
  FFiles->ShowOpened = [this] {
    QModelIndex current = FTree->PageTree->currentIndex();
    if (current.isValid()) FTree->PageTree->scrollTo(current, QAbstractItemView::PositionAtTop);
    if (PageText->isEnabled()) PageText->setFocus();
  };
  FFiles->NoteManualSave = [this] { FPane->NoteManualSave(); };
  FLocking->Document = FDocument.get();
  FLocking->PasswordName = [this](const std::string& path) { return FFiles->PasswordName(path); };
  FLocking->SaveLockChange = [this] { return FFiles->SaveLockChange(); };
  FLocking->ShowError = [this](const std::exception& error) { ShowError(error); };
  FLocking->AddItems(FileMenu);
  // Printing: always possible, into a PDF file when the system has no printer.
  FPrinting =
      std::make_unique<TPrintCommands>(*FDocument, *FContext.Registry, *FContext.FileDialogs, this);
  FPrinting->TitleControl = PageTitle;
  FPrinting->TextControl = PageText;
  FPrinting->ShowError = [this](const std::exception& error) { ShowError(error); };
  FInterchange = std::make_unique<TInterchangeCommands>(*FDocument, *FContext.FileDialogs,
                                                        *FContext.Prompts);
  FInterchange->ShowError = [this](const std::exception& error) { ShowError(error); };
  FInterchange->AskSaveChanges = [this] { return AskSaveChanges(FDocument->FileName()); };
  FInterchange->ShowStatus = [this](const QString& text) { FPane->ShowStatusMessage(text); };
  FInterchange->OpenAsNew = [this](const std::string& path) { FFiles->OpenAsNew(path); };
  FTree = new TPageTree(FDocument.get(), FSettings.get(), this);
  FTree->ViewPopup = ViewPopup;
  FTree->OnError = [this](const std::exception& error) { ShowError(error); };
  connect(FTree, &TPageTree::EditorFocusRequested, this, [this] {
    if (PageText->isEnabled()) PageText->setFocus();
  });
  Splitter->insertWidget(0, FTree->PageTree);
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  Splitter->setSizes({200, std::max(1, width() - 200)});
  menuBar()->addMenu(FTree->TreeMenu);
  CreateEditorPane();
  CreateToolbars();

  SettingsMenu = menuBar()->addMenu("&Nastavení");
  FileAssocItem = SettingsMenu->addAction("&Asociace souborů...");
  OptionsItem = SettingsMenu->addAction("&Možnosti...");
  connect(FileAssocItem, &QAction::triggered, this, [this] { ToolsFileAssoc(); });
  connect(OptionsItem, &QAction::triggered, this, [this] { Options(); });
  CreateSpelling();

  HelpMenu = menuBar()->addMenu("Nápo&věda");
  ManualItem = AddCommand(HelpMenu, "&Manuál", "Manuál|Zobrazí manuál programu Zabo.", Qt::Key_F1);
  WWWItem =
      AddCommand(HelpMenu, "&WWW stránky programu Zabo",
                 "&WWW stránky programu Zabo|Zobrazí stránky programu Zabo v internetovém prohlížeči.");
  HelpMenu->addSeparator();
  AboutItem = AddCommand(HelpMenu, "&O aplikaci...", "Info|Zobrazí informace o aplikaci.");
  connect(ManualItem, &QAction::triggered, this, [this] { Manual(); });
  connect(WWWItem, &QAction::triggered, this, [this] { HelpWWW(); });
  connect(AboutItem, &QAction::triggered, this, [this] { HelpAbout(); });

  // Window-wide keys: F11 brings the tree, F12 the editor.
  auto* f11 = new QShortcut(Qt::Key_F11, this);
  connect(f11, &QShortcut::activated, this, [this] {
    FTree->PageTree->show();
    FTree->PageTree->setFocus();
  });
  auto* f12 = new QShortcut(Qt::Key_F12, this);
  connect(f12, &QShortcut::activated, this, [this] {
    if (PageText->isEnabled()) PageText->setFocus();
  });
  // Alt+1 … Alt+5 by the key, on any layout.
  new TNumberRowKeys(this);

  BindSettings();
  // 5. The toolbars where they were left.
  LoadToolbars(*FContext.Registry, *this, Toolbars());
  LoadEditorFromActive();
  ShowActiveTitle();
  // 8. The start-up document; its failure is shown and the set-up goes on.
  FFiles->OpenStartupDocument(FContext.Arguments);
  // The dictionary loads once the window is up with its start-up document, not beside it: not
  // even while a locked one's password is asked for, where its load would slow the key's
  // derivation that follows.
  QTimer::singleShot(0, FSpelling, [this] { FSpelling->Start(); });
  // 9, 11. Files dropped anywhere but on the editor open; the editor takes links.
  new TFileDropTarget(this, PageText, [this](const std::string& path) { OpenDroppedFile(path); });
  new TDropTarget(PageText, [this](const std::string& link) { InsertDroppedLink(link); });
  // 13.
  FixFormFont(this);
  // The entries are right before the event loop first idles.
  FPane->IdleUpdate();
}

// The pane hooks the control; the window gives it the tree, its error box, its entries to keep
// up to date and a place in the menus and the status bar.
void TMainForm::CreateEditorPane() {
  FPane = new TEditorPane(*FDocument, PageText, *FEditor, *FContext.Shell);
  FPane->TreeControl = FTree->PageTree;
  FPane->ShowError = [this](const std::exception& error) { ShowError(error); };
  FPane->PlayNameAnimation = [this] { PlayNameAnimation(); };
  SetLostCharacterNotice([this] {
    FPane->ShowStatusMessage(
        QStringLiteral("Některé znaky nelze v dokumentu uložit, byly nahrazeny otazníkem."));
  });
  FPane->UndoItem = UndoItem;
  FPane->RedoItem = RedoItem;
  FPane->SaveItem = SaveItem;
  FPane->PrintItem = PrintItem;
  FPane->PrintSetupItem = PrintSetupItem;
  FPane->PasteItem3 = FTree->PasteItem3;
  connect(UndoItem, &QAction::triggered, FPane, [this] { FPane->EditUndo(); });
  connect(RedoItem, &QAction::triggered, FPane, [this] { FPane->EditRedo(); });
  FPane->AddEditCommands(EditMenu);
  menuBar()->insertMenu(ViewMenu->menuAction(), FPane->InsertItem);
  auto showPanel = [this](int panel, const QString& text) {
    if (panel == 1)
      ModifiedPanel->setText(text);
    else
      StatusPanels[panel]->setText(text);
  };
  connect(FPane, &TEditorPane::StatusPanelChanged, this, showPanel);
  for (int i = 0; i < TEditorPane::StatusPanelCount; ++i) showPanel(i, FPane->StatusPanelText(i));
  FPane->BindSettings(*FSettings);
  for (QObject* popup : std::initializer_list<QObject*>{FTree->PageTreePopup, FTree->TagPopup,
                                                        ViewPopup, FPane->PageTextPopup, FPane})
    ForwardHints(popup);
}

// Spell checking in the editor, switched in the Settings menu; the personal dictionary lies
// beside the settings.
void TMainForm::CreateSpelling() {
  const std::filesystem::path settingsFolder =
      std::filesystem::path(FContext.Registry->FilePath()).parent_path();
  auto service = std::make_unique<TSpellingService>(
      FContext.DictionaryFolders ? *FContext.DictionaryFolders : DictionaryFolders(),
      (settingsFolder / "dictionary.txt").string());
  FSpelling =
      new TEditorSpelling(PageText, *FEditor, *FPane, std::move(service), DesktopLocaleName());
  FSpelling->AddToMenu(SettingsMenu);
  FSpelling->BindSettings(*FSettings);
  ForwardHints(FSpelling->LanguageItem);
}

std::vector<QToolBar*> TMainForm::Toolbars() const {
  return {FStandardBar, FTreeBar, FSearchBar};
}

// The standard and tree toolbars share the first row of the top dock, the find bar has the
// second; the View menu, the toolbar menu and the view menu get their switches.
void TMainForm::CreateToolbars() {
  FStandardBar = new TStandardBar(NewItem, OpenItem, SaveItem, this);
  FTreeBar = new TTreeBar(FTree->NewGroupItem, FTree->NewPageItem, FTree->RenameItem,
                          FTree->ChangeTagAction, FTree->DeleteItem2, FTree->MoveUpItem,
                          FTree->MoveDownItem, this);
  CreateSearchBar();
  addToolBar(Qt::TopToolBarArea, FStandardBar);
  addToolBar(Qt::TopToolBarArea, FTreeBar);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, FSearchBar);
  FSearchBar->hide();

  FPane->UndoBtn = FStandardBar->UndoBtn;
  FPane->RedoBtn = FStandardBar->RedoBtn;
  FPane->CutBtn = FStandardBar->CutBtn;
  FPane->CopyBtn = FStandardBar->CopyBtn;
  FPane->PasteBtn = FStandardBar->PasteBtn;
  FPane->PrintBtn = FStandardBar->PrintBtn;
  FStandardBar->PrintBtn->setEnabled(PrintItem->isEnabled());
  connect(FStandardBar->PrintBtn, &QAction::triggered, this, [this] { FilePrint(); });
  connect(FStandardBar->UndoBtn, &QAction::triggered, FPane, [this] { FPane->EditUndo(); });
  connect(FStandardBar->RedoBtn, &QAction::triggered, FPane, [this] { FPane->EditRedo(); });
  connect(FStandardBar->CutBtn, &QAction::triggered, FPane, [this] { FPane->EditCut(); });
  connect(FStandardBar->CopyBtn, &QAction::triggered, FPane, [this] { FPane->EditCopy(); });
  connect(FStandardBar->PasteBtn, &QAction::triggered, FPane, [this] { FPane->EditPaste(); });
  FStandardBar->UndoButton->DropDown = [this] { UndoBtnDropdown(); };
  FStandardBar->RedoButton->DropDown = [this] { RedoBtnDropdown(); };
  FSearchBar->SearchMarks.append(FStandardBar->SearchBarBtn);
  FSearchBar->ReplaceMarks.append(FStandardBar->ReplaceBarBtn);
  connect(FStandardBar->SearchBarBtn, &QAction::triggered, FSearchBar,
          [this] { FSearchBar->ViewSearchBar(); });
  connect(FStandardBar->ReplaceBarBtn, &QAction::triggered, FSearchBar,
          [this] { FSearchBar->ViewReplaceBar(); });

  FViews = new TViewSwitches(
      {FStandardBar, FTreeBar, FTree->PageTree, TopPanel, statusBar(), Splitter}, this);
  FStandardBar->Closed = [this] { FViews->StandardBarClose(); };
  FTreeBar->Closed = [this] { FViews->TreeBarClose(); };
  ToolbarsItem->addActions({FViews->StandardItem, FViews->TreeItem4});
  ToolbarsItem->addSeparator();
  ToolbarsItem->addActions({FSearchBar->SearchItem, FSearchBar->ReplaceItem});
  ToolbarPopup->addActions({FViews->StandardItem2, FViews->TreeItem5});
  ToolbarPopup->addSeparator();
  ToolbarPopup->addActions({FSearchBar->SearchItem2, FSearchBar->ReplaceItem2});
  ViewMenu->addSeparator();
  ViewMenu->addActions({FViews->TreeItem2, FViews->TopPanelItem, FViews->StatusBarItem});
  ViewMenu->addSeparator();
  ViewMenu->addAction(AlwaysOnTopItem);
  ViewPopup->addActions({FViews->TreeItem3, FViews->TopPanelItem2, FViews->StatusBarItem2});
  FViews->BindSettings(*FSettings);

  TopPanel->SetContextMenu(ViewPopup);
  statusBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(statusBar(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ViewPopup->popup(statusBar()->mapToGlobal(at)); });
  TopPanel->LogoPanel->setStatusTip(WebAddress());
  for (QObject* part : TopPanel->LogoPanel->findChildren<QWidget*>())
    static_cast<QWidget*>(part)->setStatusTip(WebAddress());
  TopPanel->OpenWebPage = [this] { HelpWWW(); };
  TopPanel->LoadPicture = [](const std::string& path) { return LoadPanelPicture(path); };
  TopPanel->Checkerboard = [](qreal ratio) { return CheckerboardTile(ratio); };
  TopPanel->BindSettings(*FSettings);
  for (QObject* target : std::initializer_list<QObject*>{FStandardBar, FTreeBar})
    ForwardHints(target);
}

// The find bar's mode entries go into the View menu's toolbar submenu and the toolbar menu.
// Ctrl+F and F3 are the window's keys for it.
void TMainForm::CreateSearchBar() {
  FSearchBar = new TSearchReplaceBar(*FDocument, *FEditor, this);
  FSearchBar->ShowError = [this](const std::exception& error) { ShowError(error); };
  FSearchBar->Beep = [this] { FContext.Prompts->Beep(); };
  FSearchBar->RunQuietly = [this](const std::function<void()>& step) { RunWithViewsQuiet(step); };
  FSearchBar->ScrollTree = [this] { ScrollTreeToActive(); };
  FSearchBar->BindSettings(*FSettings);
  for (QObject* target : std::initializer_list<QObject*>{
           FSearchBar, FSearchBar->SearchReplaceOptionsPopup, ToolbarsItem, ToolbarPopup})
    ForwardHints(target);

  auto* ctrlF = new QShortcut(Qt::CTRL | Qt::Key_F, this);
  connect(ctrlF, &QShortcut::activated, this, [this] {
    if (FSearchBar->InSearchMode())
      FSearchBar->FindCombo->setFocus();
    else
      FSearchBar->ViewSearchBar();
  });
  auto* f3 = new QShortcut(Qt::Key_F3, this);
  connect(f3, &QShortcut::activated, this, [this] {
    if (!FSearchBar->isHidden()) FSearchBar->Find();
  });
}

// The list under the arrow of the undo or redo button; a chosen entry undoes (redoes) that many
// steps in one go, the tree frozen until the last one.
void TMainForm::UndoBtnDropdown() {
  RunUndoList(false);
}

void TMainForm::RedoBtnDropdown() {
  RunUndoList(true);
}

void TMainForm::RunUndoList(bool redo) {
  if (!FUndoListWindow) FUndoListWindow = new TUndoListForm(this);
  QStringList entries;
  if (redo) {
    const auto& list = FDocument->RedoList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      entries << QString::fromStdString((*it)->GetDescription());
  } else {
    for (const auto& transaction : FDocument->UndoList())
      entries << QString::fromStdString(transaction->GetDescription());
  }
  QToolButton* button = redo ? FStandardBar->RedoButton : FStandardBar->UndoButton;
  FUndoListWindow->UndoList->setAccessibleName(button->defaultAction()->text());
  const std::int32_t chosen =
      FUndoListWindow->Run(entries, button->mapToGlobal(QPoint(0, button->height())));
  DocumentOperationBegin(FDocument.get());
  Guarded([&] {
    for (std::int32_t i = 0; i <= chosen; ++i) {
      if (redo && FDocument->CanRedo()) FDocument->Redo();
      if (!redo && FDocument->CanUndo()) FDocument->Undo();
    }
  });
  DocumentOperationEnd(FDocument.get());
}

// Toolbars left floating float again once the window is on the screen with its layout; the
// desktop may take a moment to map it.
void TMainForm::FloatToolbarsWhenExposed(int attempts) {
  QTimer::singleShot(attempts == 20 ? 0 : 50, this, [this, attempts] {
    if (attempts > 0 && !(windowHandle() && windowHandle()->isExposed())) {
      FloatToolbarsWhenExposed(attempts - 1);
      return;
    }
    // The start gave the focus to the editor (or left it in the tree); a floated toolbar is a
    // window of its own that the desktop activates when it appears, so the main window takes
    // the keyboard back once the toolbars are out.
    QPointer<QWidget> focus = focusWidget();
    if (!focus) focus = PageText->isEnabled() ? static_cast<QWidget*>(PageText) : FTree->PageTree;
    FloatLoadedToolbars(*this, Toolbars());
    FViews->SetMarksFromState();
    FSearchBar->SetMarksFromState();
    for (QToolBar* bar : Toolbars())
      if (bar->isFloating() && bar->isVisible()) return ReclaimFocus(focus, 20);
  });
}

void TMainForm::ReclaimFocus(QPointer<QWidget> focus, int attempts) {
  // The window manager maps and focuses the toolbar windows in its own time: the main window
  // asks again until it is the active one and the toolbars are on the screen.
  QTimer::singleShot(50, this, [this, focus, attempts] {
    bool toolbarsShown = true;
    for (QToolBar* bar : Toolbars())
      if (bar->isFloating() && bar->isVisible())
        toolbarsShown &= bar->windowHandle() && bar->windowHandle()->isExposed();
    if (!isActiveWindow()) {
      activateWindow();
      raise();
    }
    if (focus && focus->isEnabled() && focus->isVisible()) focus->setFocus();
    if (attempts > 0 && (!toolbarsShown || !isActiveWindow())) ReclaimFocus(focus, attempts - 1);
  });
}

QMenu* TMainForm::createPopupMenu() {
  auto* menu = new QMenu(this);
  menu->addActions(ToolbarPopup->actions());
  ForwardHints(menu);
  return menu;
}

TMainForm::~TMainForm() {
  // The document goes first: its groups announce their deletion to the tree, which still exists
  // but has already let go of all its items at once.
  // For the tray's options the window was never shown: its toolbars never floated and it never
  // stood anywhere, so their stored places stay as they are.
  if (TrayOptionsMode)
    FSettings->BindPlacement(nullptr);
  else if (!FToolbarsSaved)
    SaveToolbars(*FContext.Registry, *this, Toolbars());
  FTree->ClearItems();
  // A clean exit: the snapshot goes, before the document it copies.
  FRecovery.reset();
  FDocument.reset();
  FSettings->SetBool("AlwaysOnTop", AlwaysOnTop());
  try {
    // The pane's bindings read the editor's font here, so the pane is still alive.
    FSettings->SaveSettings();
  } catch (const std::exception&) {
    // The settings file could not be written; the program is ending and nothing can be asked.
  }
  // The pane refers to the document and the adapter; it and its hooks go before the adapter.
  SetLostCharacterNotice(nullptr);
  delete FSpelling;  // it hooks the pane and the control
  FSpelling = nullptr;
  delete FPane;
  FPane = nullptr;
  PageText->OnKeyDown = nullptr;
  PageText->OnKeyPress = nullptr;
  PageText->OnKeyUp = nullptr;
  PageText->OnMouseUp = nullptr;
  PageText->OnDoubleClick = nullptr;
  PageText->OnContextMenu = nullptr;
  PageText->OnWheel = nullptr;
  FContext.Shell->Refused = nullptr;
  if (DefaultDocumentListener == this) DefaultDocumentListener = nullptr;
  if (DefaultPageListener == this) DefaultPageListener = nullptr;
  if (DefaultPagesListener == this) DefaultPagesListener = nullptr;
  if (DefaultGroupListener == this) DefaultGroupListener = nullptr;
  if (DefaultGroupsListener == this) DefaultGroupsListener = nullptr;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!AskSaveChanges(FDocument->FileName())) {
    event->ignore();
    return;
  }
  // Closing hides the floating toolbars with the window: their places are taken while they
  // are still shown.
  SaveToolbars(*FContext.Registry, *this, Toolbars());
  FToolbarsSaved = true;
  event->accept();
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FShown) return;
  FShown = true;
  AlwaysOnTopItem->setChecked(AlwaysOnTop());
  FloatToolbarsWhenExposed(20);
  FViews->SetMarksFromState();
  FSearchBar->SetMarksFromState();
  TopPanel->LoadPanelBackground();
  // Sizes given before the first layout would be scaled; the tree keeps its width from here on.
  Splitter->setSizes({FTreeWidth, std::max(1, Splitter->width() - FTreeWidth)});
  Splitter->setHandleWidth(FTree->PageTree->isVisible() ? 2 : 0);
  // Asked over the shown window, like any question the user answers at start.
  QTimer::singleShot(0, this, [this] { OfferRecovery(); });
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  const QRect free = screen()->availableGeometry();
  const bool normal = !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized |
                                         Qt::WindowFullScreen));
  FUserSize.Resized(width(), height(), normal, free.width(), free.height());
}

bool TMainForm::event(QEvent* event) {
  // Hints of menu entries reach the fourth status panel instead of replacing the whole bar.
  if (event->type() == QEvent::StatusTip) {
    ShowLongHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

// A popup menu is a window of its own, where a hint stops travelling up to this window; the
// hint is sent to the menu, or to the owner of its entries.
void TMainForm::ForwardHints(QObject* hintTarget) {
  hintTarget->installEventFilter(this);
  if (auto* menu = qobject_cast<QMenu*>(hintTarget))
    for (QAction* action : menu->actions())
      if (action->menu()) ForwardHints(action->menu());
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    ShowLongHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::ShowLongHint(const QString& hint) {
  if (FPane) FPane->SetStatusPanelText(3, LongHint(hint));
}

template <class Step>
bool TMainForm::Guarded(Step step) {
  return RunGuarded(step, [this](const std::exception& error) { ShowError(error); });
}

void TMainForm::ToolsFileAssoc() {
  Guarded([&] { FFileAssociations->ShowCheckDialog(); });
}

void TMainForm::ShowError(const std::exception& error) {
  FContext.Prompts->MessageBox(error.what(), AppName, TMsgIcon::Error, TMsgButtons::Ok);
}

// ---------------------------------------------------------------------------------------------
// File commands: TFileCommands runs them, printing goes to TPrintCommands

void TMainForm::OpenDroppedFile(const std::string& path) {
  FFiles->OpenDroppedFile(path);
}

void TMainForm::OfferRecovery() {
  FFiles->OfferRecovery();
}

void TMainForm::InsertDroppedLink(const std::string& link) {
  if (FDocument->ActiveGroup() < 0) return;
  Guarded([&] { FDocument->InsertText(FEditor->SelStart(), FEditor->SelLength(), link); });
}

bool TMainForm::AskSaveChanges(const std::string& name) {
  return FFiles->AskSaveChanges(name);
}

void TMainForm::FileNew() {
  FFiles->FileNew();
}

void TMainForm::FileOpen() {
  FFiles->FileOpen();
}

void TMainForm::PFormSettingsMRUClick(const std::string& path) {
  FFiles->PFormSettingsMRUClick(path);
}

void TMainForm::FileSave() {
  FFiles->FileSave();
}

void TMainForm::FileSaveAs() {
  FFiles->FileSaveAs();
}

void TMainForm::FilePrint() {
  FPrinting->FilePrint();
}

void TMainForm::FilePrintSetup() {
  FPrinting->FilePrintSetup();
}

void TMainForm::FileQuit() {
  close();
}

void TMainForm::UpdateCaption() {
  FFiles->UpdateCaption();
}

void TMainForm::AddRecentFile(const std::string& path) {
  FFiles->AddRecentFile(path);
}

void TMainForm::RebuildRecentMenu() {
  RecentFilesItem->clear();
  for (const TRecentMenuEntry& entry : FSettings->RecentMenu()) {
    QAction* action = RecentFilesItem->addAction(QString::fromStdString(entry.Caption));
    std::string path = entry.Path;
    connect(action, &QAction::triggered, this, [this, path] { PFormSettingsMRUClick(path); });
  }
  RecentFilesItem->setEnabled(!FSettings->RecentMenu().empty());
}

// ---------------------------------------------------------------------------------------------
// Help commands

void TMainForm::OpenAddress(const std::string& address, bool isFile) {
  Guarded([&] {
    bool opened = isFile ? FContext.Shell->OpenFile(address) : FContext.Shell->OpenUrl(address);
    if (!opened) throw Exception(CannotOpenMessage(address));
  });
}

void TMainForm::Manual() {
  OpenAddress(ManualPathOf(QCoreApplication::applicationDirPath().toStdString()), true);
}

void TMainForm::Options() {
  RunOptions(*this, {FContext.Registry, FContext.FileDialogs, FContext.Shell, FContext.TrayLink});
}

void TMainForm::HelpWWW() {
  OpenAddress(std::string("http://") + ZABO_WEB_HOST + WebPath, false);
}

void TMainForm::HelpAbout() {
  TAboutInfo info{AppName, ZaboVersion, Copyright, WebAddress(), EmailAddress(), QString()};
  ShowAboutBox(this, info,
               [this](const QUrl& url) { OpenAddress(url.toString().toStdString(), false); });
}

bool TMainForm::AlwaysOnTop() const {
  return windowFlags() & Qt::WindowStaysOnTopHint;
}

void TMainForm::SetAlwaysOnTop(bool on) {
  bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // Changing the flags hides a shown window.
  if (visible) show();
  AlwaysOnTopItem->setChecked(on);
}

// ---------------------------------------------------------------------------------------------
// Editor and title

bool TMainForm::IsActiveItem(const TZBDGroup* group) const {
  return FDocument && FDocument->ActivePage() == -1 && group == FDocument->ActiveGroupObject();
}

bool TMainForm::IsActiveItem(const TZBDPage* page) const {
  return FDocument && page == FDocument->ActivePageObject() && page;
}

void TMainForm::ShowActiveTitle() {
  TZBDGroup* group = FDocument ? FDocument->ActiveGroupObject() : nullptr;
  TZBDPage* page = FDocument ? FDocument->ActivePageObject() : nullptr;
  TopPanel->SetTitle(page ? ToQString(page->Name()) : group ? ToQString(group->Name()) : QString());
  // What a screen reader says for the editor: whose text it is.
  PageText->setAccessibleName(page    ? "Text stránky " + ToQString(page->Name())
                              : group ? "Text skupiny " + ToQString(group->Name())
                                      : QString("Text stránky"));
}

void TMainForm::LoadEditorFromActive() {
  TZBDGroup* group = FDocument ? FDocument->ActiveGroupObject() : nullptr;
  TZBDPage* page = FDocument ? FDocument->ActivePageObject() : nullptr;
  QPalette palette = PageText->palette();
  if (!group) {
    FEditor->SetText(std::string());
    PageText->setEnabled(false);
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    PageText->setPalette(palette);
    ShowCaretPosition();
    return;
  }
  PageText->setEnabled(true);
  palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
  PageText->setPalette(palette);
  if (page) {
    FEditor->SetText(page->Text());
    FEditor->SetSelection(page->SelStart(), page->SelLength());
  } else {
    FEditor->SetText(group->Text());
    FEditor->SetSelection(group->SelStart(), group->SelLength());
  }
  PageText->ensureCursorVisible();
  ShowCaretPosition();
}

void TMainForm::ShowCaretPosition() {
  if (FPane) FPane->ShowCaretPosition();
}

void TMainForm::PushEditorSelection() {
  if (FPane) FPane->PushEditorSelection();
}

// The text changes in place: no flicker, and the same line stays on top.
void TMainForm::UpdateEditor(const std::string& text, std::int32_t selStart,
                             std::int32_t selLength) {
  PageText->setUpdatesEnabled(false);
  std::int32_t firstLine = FEditor->FirstVisibleLine();
  FEditor->SetText(text);
  FEditor->SetSelection(selStart, selLength);
  FEditor->ScrollLines(firstLine - FEditor->FirstVisibleLine());
  PageText->setUpdatesEnabled(true);
  PageText->viewport()->update();
  ShowCaretPosition();
}

void TMainForm::RebuildTree() {
  FTree->RebuildTree();
}

void TMainForm::ScrollTreeToActive() {
  if (FViewsQuiet > 0) {
    FScrollPending = true;
    return;
  }
  QModelIndex current = FTree->PageTree->currentIndex();
  if (current.isValid()) FTree->PageTree->scrollTo(current, QAbstractItemView::PositionAtTop);
}

void TMainForm::RunWithViewsQuiet(const std::function<void()>& step) {
  if (FViewsQuiet++ == 0) FActivePending = FScrollPending = false;
  struct TWake {
    TMainForm* Form;
    ~TWake() {
      if (--Form->FViewsQuiet > 0) return;
      // The active item as it is now, once: its row, its title, its text and selection.
      TAppDocument& document = *Form->FDocument;
      if (Form->FActivePending)
        Form->ActiveChanged(&document);
      else if (document.ActiveGroupObject())
        Form->FEditor->SetSelection(document.ActiveSelStart(), document.ActiveSelLength());
      Form->ShowCaretPosition();
      if (Form->FScrollPending) Form->ScrollTreeToActive();
    }
  } wake{this};
  step();
}

// ---------------------------------------------------------------------------------------------
// Model notifications

template <class Item>
void TMainForm::MirrorText(Item* item) {
  if (IsActiveItem(item)) UpdateEditor(item->Text(), item->SelStart(), item->SelLength());
}

template <class Item>
void TMainForm::MirrorSelStart(Item* item) {
  if (FViewsQuiet > 0 || !IsActiveItem(item)) return;
  FEditor->SetSelStart(item->SelStart());
  ShowCaretPosition();
}

template <class Item>
void TMainForm::MirrorSelLength(Item* item) {
  if (FViewsQuiet > 0 || !IsActiveItem(item)) return;
  FEditor->SetSelLength(item->SelLength());
  ShowCaretPosition();
}

void TMainForm::ActiveChanged(TAppDocument*) {
  if (FViewsQuiet > 0) {
    FActivePending = true;
    return;
  }
  FTree->ActiveChanged();
  ShowActiveTitle();
  LoadEditorFromActive();
}

void TMainForm::StructureChanging(TAppDocument*) {
  FTree->StructureChanging();
}

void TMainForm::StructureChanged(TAppDocument*) {
  FTree->StructureChanged();
}

void TMainForm::DocumentOperationBegin(TAppDocument*) {
  FTree->DocumentOperationBegin();
}

void TMainForm::DocumentOperationEnd(TAppDocument*) {
  FTree->DocumentOperationEnd();
}

void TMainForm::PageNameChanged(TZBDPage* page) {
  FTree->SetItemLabel(page);
  ShowActiveTitle();
}

void TMainForm::PageTextChanged(TZBDPage* page) {
  MirrorText(page);
}

void TMainForm::PageSelStartChanged(TZBDPage* page) {
  MirrorSelStart(page);
}

void TMainForm::PageSelLengthChanged(TZBDPage* page) {
  MirrorSelLength(page);
}

void TMainForm::PageInserted(TZBDPages* pages, std::int32_t index) {
  FTree->PageInserted(pages, index);
  MirrorText(pages->Items(index));
}

void TMainForm::PagesExchanging(TZBDPages* pages, std::int32_t index1, std::int32_t index2) {
  FTree->PagesExchanging(pages, index1, index2);
}

void TMainForm::PageDeleting(TZBDPages* pages, std::int32_t index) {
  FTree->PageDeleting(pages, index);
}

void TMainForm::GroupNameChanged(TZBDGroup* group) {
  FTree->SetItemLabel(group);
  ShowActiveTitle();
}

void TMainForm::GroupExpandedChanged(TZBDGroup* group) {
  FTree->GroupExpandedChanged(group);
}

void TMainForm::GroupTagChanged(TZBDGroup* group) {
  FTree->GroupTagChanged(group);
}

void TMainForm::GroupTextChanged(TZBDGroup* group) {
  MirrorText(group);
}

void TMainForm::GroupSelStartChanged(TZBDGroup* group) {
  MirrorSelStart(group);
}

void TMainForm::GroupSelLengthChanged(TZBDGroup* group) {
  MirrorSelLength(group);
}

void TMainForm::GroupInserted(TZBDGroups* groups, std::int32_t index) {
  FTree->GroupInserted(groups, index);
  TZBDGroup* group = groups->Items(index);
  if (IsActiveItem(group)) FEditor->SetSelection(group->SelStart(), group->SelLength());
}

void TMainForm::GroupsExchanging(TZBDGroups* groups, std::int32_t index1, std::int32_t index2) {
  FTree->GroupsExchanging(groups, index1, index2);
}

void TMainForm::GroupDeleting(TZBDGroups* groups, std::int32_t index) {
  FTree->GroupDeleting(groups, index);
}

// ---------------------------------------------------------------------------------------------
// The name animation

// Seven rows of the name in letters made of themselves, framed by runs of brackets; the eighth
// row is blank.
const char* const NameArt[8] = {
    "[[[[[[[ZZZZZZZ    AAA    BBBBBB    OOOOO ]]]]]]]",
    "[[[[[[[     Z    A   A   B     B  O     O]]]]]]]",
    "[[[[[[[    Z    A     A  B     B  O     O]]]]]]]",
    "[[[[[[[   Z     AAAAAAA  BBBBBB   O     O]]]]]]]",
    "[[[[[[[  Z      A     A  B     B  O     O]]]]]]]",
    "[[[[[[[ Z       A     A  B     B  O     O]]]]]]]",
    "[[[[[[[ZZZZZZZ  A     A  BBBBBB    OOOOO ]]]]]]]",
    "                                    ",
};

std::string NameAnimationLine(int frame, int line) {
  std::string row = NameArt[line % 8];
  int i = frame;
  if (line % 2 == 0) {
    if (i <= 36) return row.substr(std::min<std::size_t>(36 - i, row.size()), i);
    return std::string(i - 36, ' ') + row;
  }
  if (i <= 36) return std::string(60 - i, ' ') + row.substr(0, i);
  return std::string(60 - i, ' ') + row;
}

void TMainForm::PlayNameAnimation(int frameDelayMs, int holdMs) {
  std::string text = FEditor->Text();
  std::int32_t selStart = FEditor->SelStart();
  std::int32_t selLength = FEditor->SelLength();
  for (int frame = 0; frame <= 48; ++frame) {
    PageText->setUpdatesEnabled(false);
    std::string lines;
    for (int line = 0; line < 24; ++line) {
      if (line) lines += "\r\n";
      lines += NameAnimationLine(frame, line);
    }
    FEditor->SetText(lines);
    PageText->setUpdatesEnabled(true);
    PageText->viewport()->repaint();
    if (frameDelayMs > 0) QThread::msleep(frameDelayMs);
  }
  if (holdMs > 0) QThread::msleep(holdMs);
  FEditor->SetText(text);
  FEditor->SetSelection(selStart, selLength);
}
