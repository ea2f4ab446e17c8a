// The main window's life: start-up document, file commands with the save-changes question,
// caption, recent files, menus and hints, always on top, help commands and the look routines.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTest>
#include <chrono>

#include "MainFormFixture.h"
#include "support/ActiveWindow.h"
#include "support/RecoveryOwners.h"
#include "support/StubOpener.h"
#include "support/WriteSteps.h"
#include "ui/OpenFileRecord.h"
#include "ui/AboutDlg.h"
#include "ui/EditorAdapter.h"
#include "widgets/ElidedLabel.h"
#include "widgets/Tahoma.h"

namespace {
const std::string Untitled = UntitledFileName;

std::vector<std::string> MenuCaptions(QMenu* menu) {
  std::vector<std::string> captions;
  for (QAction* action : menu->actions())
    captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  return captions;
}

// Another running process standing for another Zabo, with the identity its record would name;
// what it runs does not matter.
class TOtherProcess {
 public:
  TOtherProcess() { FProcess.start("sleep", {"30"}); }
  ~TOtherProcess() { End(); }
  bool Started() { return FProcess.waitForStarted(); }
  TProcessIdentity Identity() const {
    const std::int64_t pid = FProcess.processId();
    return {pid, ProcessStartTime(pid).value_or(""), CurrentBootId()};
  }
  void End() {
    FProcess.kill();
    FProcess.waitForFinished();
  }

 private:
  QProcess FProcess;
};
}  // namespace

// ---- Start-up document ----

struct TStartupCase {
  const char* Name;
  int Startup;
  enum { None, Present, Missing } File;   // the recent entry or "StartupFile"
  std::optional<bool> OpenDialogChooses;  // "Startup" 1: the dialog's answer (true: a file)
  const char* ExpectedGroups;             // names of the groups the window starts with
  bool ExpectFile;
};

class StartupTest : public MainFormTest, public ::testing::WithParamInterface<TStartupCase> {};

TEST_P(StartupTest, OpensTheDocumentTheSettingsName) {
  const TStartupCase& c = GetParam();
  std::string file = WriteDocument("start.zbd", {"Alpha:a,b", "Beta"});
  std::string named = c.File == TStartupCase::Present   ? file
                      : c.File == TStartupCase::Missing ? Dir.Path("gone.zbd")
                                                        : std::string();
  Preset([&](SettingsStore& s) {
    s.SetInt("Startup", c.Startup);
    if (c.Startup == 2 && !named.empty()) s.AddRecent(named);
    if (c.Startup == 3) s.SetString("StartupFile", named);
  });
  if (c.OpenDialogChooses)
    Dialogs.OpenAnswers.push_back(*c.OpenDialogChooses ? std::optional(file) : std::nullopt);
  Create();
  EXPECT_EQ(GroupNames(), c.ExpectedGroups);
  EXPECT_EQ(Doc().HasFile(), c.ExpectFile);
  // Other values open nothing: the document stays as it was created, without a name.
  EXPECT_EQ(Doc().FileName(), c.ExpectFile ? file : c.Startup > 3 ? "" : Untitled);
  EXPECT_EQ(Dialogs.OpenRequests.size(), c.OpenDialogChooses ? 1u : 0u);
  EXPECT_EQ(Prompts.Asked.size(), 0u);
  EXPECT_FALSE(Doc().Modified());
  EXPECT_TRUE(NodesMatch());
}

const char* const NewGroups = "Skupina 1,Skupina 2,Skupina 3,Skupina 4";

INSTANTIATE_TEST_SUITE_P(
    Matrix, StartupTest,
    ::testing::Values(
        TStartupCase{"New", 0, TStartupCase::None, std::nullopt, NewGroups, false},
        TStartupCase{"OpenDialogCancelled", 1, TStartupCase::None, false, NewGroups, false},
        TStartupCase{"OpenDialogChosen", 1, TStartupCase::None, true, "Alpha,Beta", true},
        TStartupCase{"RecentPresent", 2, TStartupCase::Present, std::nullopt, "Alpha,Beta", true},
        TStartupCase{"RecentMissing", 2, TStartupCase::Missing, std::nullopt, NewGroups, false},
        TStartupCase{"RecentEmpty", 2, TStartupCase::None, std::nullopt, NewGroups, false},
        TStartupCase{"FilePresent", 3, TStartupCase::Present, std::nullopt, "Alpha,Beta", true},
        TStartupCase{"FileMissing", 3, TStartupCase::Missing, std::nullopt, NewGroups, false},
        TStartupCase{"FileEmpty", 3, TStartupCase::None, std::nullopt, NewGroups, false},
        TStartupCase{"Other", 7, TStartupCase::None, std::nullopt, "", false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainFormTest, ArgumentOpensTheFileAndAMissingOneLeavesAUsableWindow) {
  std::string file = WriteDocument("arg.zbd", {"Only:x"});
  Create({QString::fromStdString(file)});
  EXPECT_EQ(GroupNames(), "Only");
  EXPECT_EQ(Form->windowTitle(), "arg - Zabo");
  EXPECT_EQ(Form->Settings().RecentFile(0), file);

  Restart({QString::fromStdString(Dir.Path("nothing.zbd"))});
  ASSERT_EQ(ErrorsShown(Prompts), 1u);
  EXPECT_FALSE(Prompts.Asked[0].Text.empty());
  EXPECT_EQ(Doc().Groups().Count(), 0);
  EXPECT_FALSE(Form->PageText->isEnabled());
  // The failed file is not bound: Save asks for a name instead of writing over it.
  EXPECT_FALSE(Doc().HasFile());
  Form->FileNew();
  EXPECT_EQ(GroupNames(), NewGroups);
  EXPECT_TRUE(Form->PageText->isEnabled());
}

TEST_F(MainFormTest, TrayOptionsSwitchOpensNothingAndWritesSettingsBack) {
  Preset([](SettingsStore& s) { s.SetBool("AlwaysOnTop", true); });
  Create({"-zabotrayoptions"});
  EXPECT_EQ(Doc().Groups().Count(), 0);
  EXPECT_FALSE(Form->isVisible());
  Form.reset();
  TRegistry registry(Dir.Path("registry.reg"));
  auto store = CreateMainFormStore(registry);
  store->LoadSettings();
  EXPECT_TRUE(store->GetBool("AlwaysOnTop"));
}

// ---- The save-changes question ----

struct TAskCase {
  const char* Name;
  std::function<void(TMainForm&)> Command;
};

class AskSaveChangesTest : public MainFormTest, public ::testing::WithParamInterface<TAskCase> {};

TEST_P(AskSaveChangesTest, AsksWithTheFileNameAndCancelStops) {
  std::string file = WriteDocument("ideas.zbd", {"G:p"});
  std::string other = WriteDocument("other.zbd", {"H"});
  Preset([&](SettingsStore& s) { s.AddRecent(other); });
  Create({QString::fromStdString(file)});
  // Unmodified: nothing is asked and the command runs.
  Dialogs.OpenAnswers.push_back(file);
  GetParam().Command(*Form);
  EXPECT_TRUE(Prompts.Asked.empty());

  Form->FileNew();
  Form->PFormSettingsMRUClick(file);
  Doc().RenameGroup("Changed");
  ASSERT_TRUE(Doc().Modified());
  Prompts.Answers = {TMsgResult::Cancel};
  GetParam().Command(*Form);
  ASSERT_EQ(Prompts.Asked.size(), 1u);
  EXPECT_EQ(Prompts.Asked[0].Text, "Uložit změny v souboru \"" + file + "\"?");
  EXPECT_EQ(Prompts.Asked[0].Caption, "Zabo");
  EXPECT_EQ(Prompts.Asked[0].Icon, TMsgIcon::Question);
  EXPECT_EQ(Prompts.Asked[0].Buttons, TMsgButtons::YesNoCancel);
  EXPECT_EQ(GroupNames(), "Changed");
  EXPECT_TRUE(Doc().Modified());
  EXPECT_TRUE(Dialogs.SaveRequests.empty());

  // Yes saves into the bound file without a dialog and the command goes on.
  Prompts.Answers = {TMsgResult::Yes};
  Dialogs.OpenAnswers.push_back(other);
  GetParam().Command(*Form);
  EXPECT_TRUE(Dialogs.SaveRequests.empty());
  EXPECT_FALSE(Doc().Modified());
  Restart({QString::fromStdString(file)});
  EXPECT_EQ(GroupNames(), "Changed");
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, AskSaveChangesTest,
                         ::testing::Values(TAskCase{"New", [](TMainForm& f) { f.FileNew(); }},
                                           TAskCase{"Open", [](TMainForm& f) { f.FileOpen(); }},
                                           TAskCase{"Recent",
                                                    [](TMainForm& f) {
                                                      f.PFormSettingsMRUClick(
                                                          f.Settings().RecentFile(0));
                                                    }},
                                           TAskCase{"Close", [](TMainForm& f) { f.close(); }}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainFormTest, CloseIsRefusedByCancelAndAllowedByNo) {
  Create();
  Doc().NewGroup();
  Prompts.Answers = {TMsgResult::Cancel, TMsgResult::No};
  EXPECT_FALSE(Form->close());
  EXPECT_TRUE(Form->close());
  EXPECT_EQ(Prompts.Asked.size(), 2u);
}

// Cancelling the save dialog after answering Yes keeps the changes: New and Close both stop.
TEST_F(MainFormTest, YesOnANeverSavedDocumentThenCancellingTheDialogKeepsTheChanges) {
  Create();
  Doc().NewGroup();
  std::string changed = GroupNames();
  ASSERT_NE(changed, NewGroups);
  Prompts.Answers = {TMsgResult::Yes, TMsgResult::Yes};
  Dialogs.SaveAnswers = {std::nullopt, std::nullopt};
  Form->FileNew();
  ASSERT_EQ(Dialogs.SaveRequests.size(), 1u);
  EXPECT_EQ(Prompts.Asked[0].Text, "Uložit změny v souboru \"" + Untitled + "\"?");
  EXPECT_EQ(GroupNames(), changed);
  EXPECT_TRUE(Doc().Modified());
  EXPECT_FALSE(Form->close());
  EXPECT_EQ(Dialogs.SaveRequests.size(), 2u);
  std::set<std::string> files = Dir.Names();
  files.erase("registry.reg");
  EXPECT_TRUE(files.empty());
}

TEST_F(MainFormTest, SaveAsBindsTheFileAddsTheDefaultExtensionAndSaveThenWritesInPlace) {
  Create();
  EXPECT_EQ(Form->windowTitle().toStdString(), Untitled + " - Zabo");
  Dialogs.SaveAnswers.push_back(Dir.Path("notes"));
  Form->FileSave();
  std::string path = Dir.Path("notes.zbd");
  EXPECT_EQ(Doc().FileName(), path);
  EXPECT_TRUE(Doc().HasFile());
  EXPECT_EQ(Form->windowTitle(), "notes - Zabo");
  EXPECT_EQ(Form->Settings().RecentFile(0), path);
  EXPECT_EQ(SettingToString(Form->Settings().PropertyValue("SaveDlg.InitialDir")),
            Dir.Root().string());
  EXPECT_EQ(SettingToString(Form->Settings().PropertyValue("OpenDlg.InitialDir")),
            Dir.Root().string());

  Doc().RenameGroup("Renamed");
  Form->FileSave();
  EXPECT_EQ(Dialogs.SaveRequests.size(), 1u);
  EXPECT_FALSE(Doc().Modified());
  Restart({QString::fromStdString(path)});
  EXPECT_EQ(Doc().Groups().Items(0)->Name(), "Renamed");
}

// A dot in the typed name is no extension: a notebook type chosen in the dialog adds its own,
// and the title shows the whole name.
TEST_F(MainFormTest, SaveAsAddsTheChosenTypesExtensionToANameWithADot) {
  struct {
    const char* Typed;
    int FilterIndex;  // 1 .zbd, 2 .cvd, 3 .txt, 4 every file
    const char* Written;
    const char* Title;
  } cases[] = {
      {"Zápisník č. 1", 1, "Zápisník č. 1.zbd", "Zápisník č. 1 - Zabo"},
      {"Zápisník č. 2", 3, "Zápisník č. 2.txt", "Zápisník č. 2 - Zabo"},
      {"verze 1.5", 2, "verze 1.5.cvd", "verze 1.5 - Zabo"},
      {"notes.zbd", 3, "notes.zbd", "notes - Zabo"},
      {"NOTES.ZBD", 1, "NOTES.ZBD", "NOTES - Zabo"},
      {"plain", 4, "plain.zbd", "plain - Zabo"},
      {"v1.2", 4, "v1.2", "v1 - Zabo"},
  };
  Create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    Dialogs.SaveFilterIndex = c.FilterIndex;
    Dialogs.SaveAnswers.push_back(Dir.Path(c.Typed));
    Form->FileSaveAs();
    EXPECT_EQ(Doc().FileName(), Dir.Path(c.Written));
    EXPECT_TRUE(std::filesystem::is_regular_file(Dir.Path(c.Written)));
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8(c.Title));
  }
  // The format follows the name: the ".txt" file is plain text, the others are notebooks.
  EXPECT_EQ(ReadBytes(Dir.Path("Zápisník č. 1.zbd")).substr(0, 8), "KVFF0106");
  EXPECT_EQ(ReadBytes(Dir.Path("Zápisník č. 2.txt")).substr(0, 8), "Skupina ");
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("Zápisník č. 1")));
}

// Opening from the open dialog or the recent files points both dialogs at the file's folder;
// the command line leaves them where they were.
struct TFolderCase {
  const char* Name;
  enum { Argument, Dialog, Recent } OpenBy;
  bool FoldersFollow;
};

class DialogFolderTest : public MainFormTest, public ::testing::WithParamInterface<TFolderCase> {};

TEST_P(DialogFolderTest, FollowTheOpenedFileExceptFromTheCommandLine) {
  std::filesystem::create_directories(Dir.Path("sub"));
  std::string file = WriteDocument("sub/notes.zbd", {"G"});
  const std::string earlier = Dir.Root().string();
  Preset([&](SettingsStore& s) {
    s.SetPropertyValue("OpenDlg.InitialDir", earlier);
    s.SetPropertyValue("SaveDlg.InitialDir", earlier);
  });
  Create();
  switch (GetParam().OpenBy) {
    case TFolderCase::Argument:
      Restart({QString::fromStdString(file)});
      break;
    case TFolderCase::Dialog:
      Dialogs.OpenAnswers.push_back(file);
      Form->FileOpen();
      break;
    case TFolderCase::Recent:
      Form->PFormSettingsMRUClick(file);
      break;
  }
  ASSERT_EQ(GroupNames(), "G");
  std::string expected = GetParam().FoldersFollow ? Dir.Path("sub") : earlier;
  for (const char* key : {"OpenDlg.InitialDir", "SaveDlg.InitialDir"})
    EXPECT_EQ(SettingToString(Form->Settings().PropertyValue(key)), expected) << key;
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, DialogFolderTest,
                         ::testing::Values(TFolderCase{"Argument", TFolderCase::Argument, false},
                                           TFolderCase{"OpenDialog", TFolderCase::Dialog, true},
                                           TFolderCase{"Recent", TFolderCase::Recent, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The document's name goes to the main window's own title only: a name set for the whole
// application would be appended by the desktop to every other window's title.
TEST_F(MainFormTest, TheTitleNamesTheDocumentAndTheApplicationNameStays) {
  QString application = QGuiApplication::applicationDisplayName();
  std::string file = WriteDocument("ideas.zbd", {"G"});
  Create();
  Form->PFormSettingsMRUClick(file);
  EXPECT_EQ(Form->windowTitle(), "ideas - Zabo");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), application);
  Form->FileNew();
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("(beze jména) - Zabo"));
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), application);
}

TEST_F(MainFormTest, OpenProposesTheCurrentNameInTheRememberedFolder) {
  std::string file = WriteDocument("ideas.zbd", {"G"});
  Create({QString::fromStdString(file)});
  Dialogs.OpenAnswers.push_back(file);
  Form->FileOpen();
  ASSERT_EQ(Dialogs.OpenRequests.size(), 1u);
  EXPECT_EQ(Dialogs.OpenRequests[0].FileName, "ideas.zbd");
  Dialogs.OpenAnswers.push_back(std::nullopt);
  Form->FileOpen();
  EXPECT_EQ(Dialogs.OpenRequests[1].InitialDir.toStdString(), Dir.Root().string());
  // The folder outlives the window.
  Restart();
  Dialogs.OpenAnswers.push_back(std::nullopt);
  Form->FileOpen();
  EXPECT_EQ(Dialogs.OpenRequests[2].InitialDir.toStdString(), Dir.Root().string());
  // A document without a file proposes no name to open; saving it still proposes one.
  EXPECT_EQ(Dialogs.OpenRequests[2].FileName, "");
  Dialogs.SaveAnswers.push_back(std::nullopt);
  Form->FileSaveAs();
  ASSERT_EQ(Dialogs.SaveRequests.size(), 1u);
  EXPECT_EQ(Dialogs.SaveRequests[0].FileName, QStringLiteral("(beze jména)"));
}

// A failed load shows what could be read under the failed file's name, never lets Save write it
// over that file, and asks before a readable part is thrown away (nothing read: nothing to ask).
TEST_F(MainFormTest, ADamagedFileIsReportedNamedAndNotOverwrittenBySave) {
  std::string whole = ReadBytes(WriteDocument("whole.zbd", {"Kept:a,b", "Lost:c"}));
  struct {
    const char* Name;
    std::string Bytes;
    bool PartRead;
  } cases[] = {
      {"nothing readable", "not a notebook at all", false},
      {"cut short", whole.substr(0, whole.size() - 4), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Prompts.Asked.clear();
    Dialogs.SaveRequests.clear();
    std::string bad = Dir.Path("bad.zbd");
    WriteBytes(bad, c.Bytes);
    Create();
    Dialogs.OpenAnswers.push_back(bad);
    Form->FileOpen();
    ASSERT_EQ(ErrorsShown(Prompts), 1u);
    EXPECT_EQ(Doc().Groups().Count() > 0, c.PartRead);
    EXPECT_EQ(Form->windowTitle().toStdString(), "bad - Zabo");
    EXPECT_EQ(Doc().Modified(), c.PartRead);
    // The wait cursor and the tree freeze end with the failed operation.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(TreeWidget().updatesEnabled());
    Dialogs.SaveAnswers.push_back(std::nullopt);
    Form->FileSave();
    EXPECT_EQ(Dialogs.SaveRequests.size(), 1u);
    EXPECT_EQ(ReadBytes(bad), c.Bytes);
    // New asks only about a part that was read.
    Prompts.Asked.clear();
    Prompts.Default = TMsgResult::No;
    Form->FileNew();
    EXPECT_EQ(Prompts.Asked.size(), c.PartRead ? 1u : 0u);
  }
}

TEST_F(MainFormTest, RecentFilesSubmenuListsNewestFirstAndOpensWithoutReordering) {
  std::string a = WriteDocument("a.zbd", {"A"});
  std::string b = WriteDocument("b.zbd", {"B"});
  Create();
  Dialogs.OpenAnswers = {a, b};
  Form->FileOpen();
  Form->FileOpen();
  std::vector<std::string> expected{"&1 " + b, "&2 " + a};
  EXPECT_EQ(MenuCaptions(Form->RecentFilesItem), expected);
  Form->RecentFilesItem->actions()[1]->trigger();
  EXPECT_EQ(GroupNames(), "A");
  EXPECT_EQ(MenuCaptions(Form->RecentFilesItem), expected);
  // A file that is gone drops out when the list is rebuilt.
  std::filesystem::remove(a);
  Restart();
  EXPECT_EQ(MenuCaptions(Form->RecentFilesItem), std::vector<std::string>{"&1 " + b});
}

// The running tray hears of each opened file, with the nine newest only, as the submenu shows
// them, however many were opened in this run.
TEST_F(MainFormTest, TheTrayGetsTheNineNewestRecentFiles) {
  struct TRecordingTrayLink : ITrayLink {
    bool FindTray() override { return true; }
    void SendRecentFiles(const std::vector<std::string>& files) override { Sent.push_back(files); }
    void SendHotKey(std::int32_t) override {}
    std::vector<std::vector<std::string>> Sent;
  } tray;
  TrayLink = &tray;
  std::vector<std::string> files;
  for (int i = 0; i < 11; ++i)
    files.push_back(WriteDocument("n" + std::to_string(i) + ".zbd", {"G" + std::to_string(i)}));
  Create();
  for (const std::string& file : files) {
    Dialogs.OpenAnswers.push_back(file);
    Form->FileOpen();
  }
  ASSERT_EQ(tray.Sent.size(), 11u);
  EXPECT_EQ(tray.Sent[1], (std::vector<std::string>{files[1], files[0]}));
  const std::vector<std::string> newest(files.rbegin(), files.rbegin() + 9);
  EXPECT_EQ(tray.Sent.back(), newest);
  EXPECT_EQ(Form->RecentFilesItem->actions().size(), 9);
}

// A path given relative to the folder Zabo was started in, or with detours, is kept absolute and
// clean: the recent files (menu and tray) open the same file from anywhere.
TEST_F(MainFormTest, RecentFilesHoldAbsoluteCleanPaths) {
  std::filesystem::create_directories(Dir.Path("nb"));
  const std::string a = WriteDocument("nb/a.zbd", {"A"});
  const std::string b = WriteDocument("nb/b.zbd", {"B"});
  const QString started = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Dir.Root().string())));
  Create({"nb/a.zbd"});
  EXPECT_EQ(Doc().FileName(), a);
  EXPECT_EQ(Form->Settings().RecentFile(0), a);
  Form->OpenDroppedFile("./nb/../nb//b.zbd");
  EXPECT_EQ(Doc().FileName(), b);
  EXPECT_EQ(Form->Settings().RecentFile(0), b);
  ASSERT_TRUE(QDir::setCurrent(started));
  EXPECT_EQ(MenuCaptions(Form->RecentFilesItem), (std::vector<std::string>{"&1 " + b, "&2 " + a}));
  // From another folder the entry still opens its file.
  Form->RecentFilesItem->actions()[1]->trigger();
  EXPECT_EQ(GroupNames(), "A");
  EXPECT_EQ(ErrorsShown(Prompts), 0u);
}

// Another running Zabo has the notebook open (its record names a live process): every way of
// opening it here asks first, and No leaves the window as it was. A record whose owner has ended
// counts for nothing and goes.
TEST_F(MainFormTest, ANotebookOpenInAnotherZaboIsOpenedOnlyWhenConfirmed) {
  const std::string file = WriteDocument("shared.zbd", {"Shared"});
  const std::string freed = WriteDocument("freed.zbd", {"Freed"});
  TOtherProcess other;
  ASSERT_TRUE(other.Started());
  TOpenFileRecord live(Dir.Path("open"), other.Identity());
  live.Claim(Dir.Path("./shared.zbd"));  // the same file by another name
  TOpenFileRecord gone(Dir.Path("open"), GoneOwner());
  gone.Claim(freed);
  const std::string question =
      "Soubor " + file + " je už otevřen v jiném okně Zabo. Přesto ho otevřít?";

  struct {
    const char* Name;
    std::function<void()> Open;
  } ways[] = {
      {"command line", [&] { Restart({QString::fromStdString(file)}); }},
      {"open dialog",
       [&] {
         Dialogs.OpenAnswers.push_back(file);
         Form->FileOpen();
       }},
      {"recent file", [&] { Form->PFormSettingsMRUClick(file); }},
      {"drop", [&] { Form->OpenDroppedFile(file); }},
  };
  Create();
  for (const auto& way : ways) {
    for (TMsgResult answer : {TMsgResult::No, TMsgResult::Yes}) {
      SCOPED_TRACE(std::string(way.Name) + (answer == TMsgResult::Yes ? ", Yes" : ", No"));
      Form->FileNew();
      Prompts.Asked.clear();
      Prompts.Answers = {answer};
      way.Open();
      ASSERT_EQ(Prompts.Asked.size(), 1u);
      EXPECT_EQ(Prompts.Asked[0].Text, question);
      EXPECT_EQ(Prompts.Asked[0].Caption, "Zabo");
      EXPECT_EQ(Prompts.Asked[0].Buttons, TMsgButtons::YesNo);
      if (answer == TMsgResult::Yes) {
        EXPECT_EQ(GroupNames(), "Shared");
        EXPECT_EQ(Form->windowTitle(), "shared - Zabo");
      } else {
        EXPECT_EQ(GroupNames(), "Skupina 1,Skupina 2,Skupina 3,Skupina 4");
        EXPECT_EQ(Form->windowTitle().toStdString(), Untitled + " - Zabo");
      }
    }
  }
  // The owner that ended is no reason to ask, and its record is cleared away.
  Prompts.Asked.clear();
  Form->PFormSettingsMRUClick(freed);
  EXPECT_EQ(GroupNames(), "Freed");
  EXPECT_TRUE(Prompts.Asked.empty());
  EXPECT_FALSE(std::filesystem::exists(gone.OwnRecord()));
  // Once the other Zabo has ended, its file opens without a word.
  other.End();
  Form->PFormSettingsMRUClick(file);
  EXPECT_EQ(GroupNames(), "Shared");
  EXPECT_TRUE(Prompts.Asked.empty());
}

// The window's own record follows its document: another Zabo sees the file it has open, and
// nothing once it has a new document or has ended.
TEST_F(MainFormTest, TheWindowRecordsTheFileItHasOpen) {
  const std::string file = WriteDocument("mine.zbd", {"Mine"});
  // The reader is another running process.
  TOtherProcess other;
  ASSERT_TRUE(other.Started());
  TOpenFileRecord another(Dir.Path("open"), other.Identity());
  Create({QString::fromStdString(file)});
  EXPECT_TRUE(another.OpenElsewhere(file));
  Form->FileNew();
  EXPECT_FALSE(another.OpenElsewhere(file));
  Dialogs.SaveAnswers.push_back(Dir.Path("saved"));
  Form->FileSaveAs();
  EXPECT_TRUE(another.OpenElsewhere(Dir.Path("saved.zbd")));
  Form.reset();
  EXPECT_FALSE(another.OpenElsewhere(Dir.Path("saved.zbd")));
}

// A record that cannot be written leaves none behind, rather than one naming the file before.
TEST(OpenFileRecordTest, AFailedClaimLeavesNoRecord) {
  TTempDir dir;
  const std::string a = dir.Path("a.zbd"), b = dir.Path("b.zbd");
  TOpenFileRecord mine(dir.Path("open"));  // this process
  TOpenFileRecord reader(dir.Path("open"), GoneOwner());
  mine.Claim(a);
  ASSERT_TRUE(reader.OpenElsewhere(a));
  {
    TFailingStep full(TWriteStep::Write, ENOSPC);
    mine.Claim(b);
  }
  EXPECT_FALSE(reader.OpenElsewhere(a));
  EXPECT_FALSE(reader.OpenElsewhere(b));
  EXPECT_FALSE(std::filesystem::exists(mine.OwnRecord()));
}

// ---- Menus, hints, history captions ----

TEST_F(MainFormTest, MenusCarryTheirCaptionsShortcutsAndTwoPartHints) {
  Create();
  std::vector<std::string> bar;
  for (QAction* action : Form->menuBar()->actions()) bar.push_back(action->text().toStdString());
  EXPECT_EQ(bar, (std::vector<std::string>{"&Soubor", "Úpr&avy", "V&ložit", "&Zobrazit", "S&trom",
                                           "&Nastavení", "Nápo&věda"}));
  EXPECT_EQ(MenuCaptions(Form->EditMenu),
            (std::vector<std::string>{"&Zpět", "Zn&ovu", "-", "&Vyjmout", "&Kopírovat", "V&ložit",
                                      "&Smazat", "-", "Vybr&at vše"}));
  EXPECT_EQ(MenuCaptions(Form->FileMenu),
            (std::vector<std::string>{"&Nový", "&Otevřít...", "&Poslední soubory", "-", "&Uložit",
                                      "Uložit &jako...", "-", "&Tisk...", "&Nastavení tisku...",
                                      "-", "&Konec",
                                      // Export and import, then locking, added after what
                                      // the menu had.
                                      "-", "&Exportovat...", "I&mportovat...", "-",
                                      "Zamknout &heslem...", "Změnit hes&lo...",
                                      "O&demknout trvale"}));
  // The program's name stays undeclined: "programu Zabo" where Czech wants a genitive.
  EXPECT_EQ(MenuCaptions(Form->HelpMenu),
            (std::vector<std::string>{"&Manuál", "&WWW stránky programu Zabo", "-",
                                      "&O aplikaci..."}));
  EXPECT_EQ(QtNameFilters(QString::fromUtf8(DocumentFilter)).first(),
            QStringLiteral("dokumenty programu Zabo (*.zbd)"));
  struct {
    QAction* Action;
    const char* Shortcut;
    const char* Tip;
    const char* Long;
  } rows[] = {
      {Form->NewItem, "Ctrl+N", "Nový", "Vytvoří nový dokument."},
      {Form->OpenItem, "Ctrl+O", "Otevřít", "Otevře stávající dokument."},
      {Form->SaveItem, "Ctrl+S", "Uložit", "Uloží aktivní dokument."},
      {Form->SaveAsItem, "", "Uložit jako", "Uloží aktivní dokument pod jiným jménem."},
      {Form->QuitItem, "Ctrl+Q", "Konec", "Ukončí aplikaci."},
      {Form->UndoItem, "Ctrl+Z", "Zpět", "Obnoví stav před poslední akcí."},
      {Form->RedoItem, "Ctrl+R", "Znovu", "Znovu provede akci vrácenou zpět."},
      {Form->ManualItem, "F1", "Manuál", "Zobrazí manuál programu Zabo."},
      {Form->WWWItem, "", "&WWW stránky programu Zabo",
       "Zobrazí stránky programu Zabo v internetovém prohlížeči."},
      {Form->AboutItem, "", "Info", "Zobrazí informace o aplikaci."},
      {Tree().NewGroupItem, "F7", "Nová skupina", "Vytvoří novou skupinu."},
      {Tree().NewPageItem, "Shift+F4", "Nová stránka", "Vytvoří novou stránku."},
      {Tree().RenameItem, "F2", "Přejmenovat", "Přejmenuje vybranou položku."},
      {Tree().DeleteItem2, "F8", "Smazat", "Smaže vybranou položku."},
      {Tree().PrevNodeItem, "Ctrl+PgUp", "Předchozí položka", "Vybere předchozí položku."},
      {Tree().NextNodeItem, "Ctrl+PgDown", "Následující položka", "Vybere následující položku."},
      {Tree().MoveUpItem, "Ctrl+Shift+PgUp", "Posunout nahoru", "Posune vybranou položku nahoru."},
      {Tree().MoveDownItem, "Ctrl+Shift+PgDown", "Posunout dolů", "Posune vybranou položku dolů."},
      {Tree().DeleteItem4, "", "Smazat", "Smaže vybranou položku."},
      {Tree().TagEntries[0][5], "", "Tyrkysová", "Změní barvu skupiny na tyrkysovou."},
  };
  EXPECT_EQ(Tree().TagEntries[0][5]->text(), QStringLiteral("&Tyrkysová"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Tip);
    EXPECT_EQ(row.Action->shortcut().toString().toStdString(), row.Shortcut);
    EXPECT_EQ(row.Action->toolTip().toStdString(), row.Tip);
    EXPECT_EQ(row.Action->statusTip().toStdString(), row.Long);
  }
  // The long part of a hovered entry goes to the fourth panel.
  QStatusTipEvent tip(Form->SaveItem->statusTip());
  QApplication::sendEvent(Form.get(), &tip);
  EXPECT_EQ(Form->StatusPanels[3]->text().toStdString(), "Uloží aktivní dokument.");
  Form->ShowLongHint("Krátká|Dlouhá nápověda");
  EXPECT_EQ(Form->StatusPanels[3]->text().toStdString(), "Dlouhá nápověda");
  Form->ShowLongHint("Bez svislice");
  EXPECT_EQ(Form->StatusPanels[3]->text().toStdString(), "Bez svislice");
}

// The entries are brought up to date by the editor's idle routine, run here by hand.
TEST_F(MainFormTest, UndoAndRedoEntriesNameTheNextStep) {
  Create();
  EXPECT_FALSE(Form->UndoItem->isEnabled());
  EXPECT_EQ(Form->UndoItem->text().toStdString(), "&Zpět");
  Doc().SetActive(1, -1);
  Doc().TagGroup(3);
  Form->Pane().IdleUpdate();
  EXPECT_EQ(Form->UndoItem->text().toStdString(), "&Zpět: Obarvení skupiny");
  Form->UndoItem->trigger();
  EXPECT_EQ(Doc().Groups().Items(1)->Tag(), 0);
  Form->Pane().IdleUpdate();
  EXPECT_FALSE(Form->UndoItem->isEnabled());
  EXPECT_EQ(Form->RedoItem->text().toStdString(), "Zn&ovu: Obarvení skupiny");
  Form->RedoItem->trigger();
  EXPECT_EQ(Doc().Groups().Items(1)->Tag(), 3);
  Form->Pane().IdleUpdate();
  EXPECT_EQ(Form->RedoItem->text().toStdString(), "Zn&ovu");
  EXPECT_FALSE(Form->RedoItem->isEnabled());
}

// Keys reach the model through the real window: the edit, its undo by the window's shortcut,
// and a save that keeps what was typed.
TEST_F(MainFormTest, TypingInTheEditorChangesThePageUndoesAndIsSaved) {
  Create();
  Form->show();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  ASSERT_EQ(Doc().ActivePage(), 0);
  TZBDPage* page = Doc().ActivePageObject();
  ASSERT_EQ(page->Text(), "");
  Form->PageText->setFocus();
  QTest::keyClicks(Form->PageText, "ab");
  EXPECT_EQ(page->Text(), "ab");
  EXPECT_EQ(Form->Editor().Text(), "ab");
  EXPECT_TRUE(Doc().Modified());
  ASSERT_EQ(Doc().UndoName(), "Psaní");
  Form->Pane().IdleUpdate();
  EXPECT_EQ(Form->UndoItem->text().toStdString(), "&Zpět: Psaní");
  EXPECT_EQ(Form->ModifiedPanel->text().toStdString(), "*");
  EXPECT_EQ(Form->StatusPanels[0]->text().toStdString(), "1:3");

  QTest::keyClick(Form->PageText, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(page->Text(), "");
  EXPECT_EQ(Form->Editor().Text(), "");
  QTest::keyClicks(Form->PageText, "ab");
  ASSERT_EQ(page->Text(), "ab");

  // The editor's font is kept with the window's settings.
  QFont font = Form->PageText->font();
  font.setPointSize(17);
  Form->PageText->setFont(font);
  std::string path = Dir.Path("typed.zbd");
  Dialogs.SaveAnswers.push_back(path);
  Form->FileSave();
  ASSERT_EQ(Dialogs.SaveRequests.size(), 1u);
  EXPECT_FALSE(Doc().Modified());
  EXPECT_EQ(ErrorsShown(Prompts), 0u);
  Restart({QString::fromStdString(path)});
  ASSERT_EQ(Doc().ActivePage(), 0);
  EXPECT_EQ(Doc().ActivePageObject()->Text(), "ab");
  EXPECT_EQ(Form->Editor().Text(), "ab");
  EXPECT_EQ(Form->PageText->font().pointSize(), 17);
}

TEST_F(MainFormTest, TreeWidthSurvivesARestartAlsoThroughAnUnshownWindow) {
  Create();
  Form->show();
  EXPECT_EQ(Form->Splitter->sizes().value(0), 200);
  Form->Splitter->setSizes({260, 400});
  Restart({"-zabotrayoptions"});  // never shown: writes back what it read
  Restart();
  Form->show();
  EXPECT_EQ(Form->Splitter->sizes().value(0), 260);
}

// A long name, in the title panel or the status bar, never widens the window or narrows the
// tree: it is shown cut short, also after the rename is undone and redone.
TEST_F(MainFormTest, ALongNameNeitherWidensTheWindowNorNarrowsTheTree) {
  Create();
  Form->show();
  QCoreApplication::processEvents();
  const int treeWidth = Form->Splitter->sizes().value(0);
  const int minimumWidth = Form->minimumSizeHint().width();
  ASSERT_LT(minimumWidth, Form->width());
  const std::string name(300, 'W');
  struct {
    const char* Name;
    std::function<void()> Step;
  } steps[] = {
      {"rename", [&] { Doc().RenamePage(name); }},
      {"undo", [&] { Form->Pane().EditUndo(); }},
      {"redo", [&] { Form->Pane().EditRedo(); }},
      {"long hint", [&] { Form->ShowLongHint(QString(300, 'W')); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Step();
    QCoreApplication::processEvents();
    EXPECT_EQ(Form->minimumSizeHint().width(), minimumWidth);
    EXPECT_EQ(Form->Splitter->sizes().value(0), treeWidth);
  }
  // The whole name is kept; what is shown ends with the ellipsis.
  auto* title = static_cast<TElidedLabel*>(Form->PageTitle);
  EXPECT_EQ(title->text().toStdString(), name);
  EXPECT_TRUE(title->ShownText().endsWith(QChar(0x2026)));
  EXPECT_LE(title->fontMetrics().horizontalAdvance(title->ShownText()), title->width());
}

// A character the document cannot hold becomes "?" as it arrives, and the status bar says so;
// text that fits entirely says nothing.
TEST_F(MainFormTest, ACharacterTheDocumentCannotHoldIsReplacedAndReported) {
  const QString notice =
      QStringLiteral("Některé znaky nelze v dokumentu uložit, byly nahrazeny otazníkem.");
  Create();
  Form->show();
  MakeActiveWindow(Form.get());
  Form->PageText->setFocus();
  // Key by key, as a keyboard layout with these characters sends them.
  auto Type = [&](const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(Form->PageText, &press);
    }
  };
  struct {
    const char* Name;
    std::function<void()> Arrive;
    const char* Text;  // of the page, in the document's bytes
    bool Reported;
  } cases[] = {
      {"typed", [&] { Type(QStringLiteral("a\u2192b")); }, "a?b", true},
      {"composed outside the first plane",
       [&] {
         QInputMethodEvent composed;
         composed.setCommitString(QStringLiteral("a\U0001F600b"));
         QApplication::sendEvent(Form->PageText, &composed);
       },
       "a?b", true},
      {"pasted",
       [&] {
         QGuiApplication::clipboard()->setText(QStringLiteral("a\u2192b"));
         Clipboard.SetText(*TQtClipboard().Text());
         Form->Pane().EditPaste();
       },
       "a?b", true},
      {"typed, all held", [&] { Type(QStringLiteral("a\u00e1b")); }, "a\341b", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Doc().SetActive(0, 0);
    Doc().ActivePageObject()->SetText("");
    Form->ShowLongHint(QString());
    c.Arrive();
    EXPECT_EQ(Doc().ActivePageObject()->Text(), c.Text);
    EXPECT_EQ(Form->Editor().Text(), c.Text);
    EXPECT_EQ(Form->StatusPanels[3]->text() == notice, c.Reported);
  }
}

// The editor shows its scroll bars before any text overflows: the vertical one always, the
// horizontal one when lines do not wrap.
TEST_F(MainFormTest, TheEditorsScrollBarsFollowLineWrapping) {
  Create();
  for (bool wrap : {true, false}) {
    SCOPED_TRACE(wrap ? "wrapping" : "not wrapping");
    Form->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(Form->PageText->lineWrapMode() != QPlainTextEdit::NoWrap, wrap);
    EXPECT_TRUE(Form->PageText->verticalScrollBar()->isVisible());
    EXPECT_EQ(Form->PageText->horizontalScrollBar()->isVisible(), !wrap);
    // Stored as not wrapping, and applied by the next window.
    Form->PageText->setLineWrapMode(QPlainTextEdit::NoWrap);
    Restart();
  }
}

// ---- The tree's font ----

class TreeFontTest : public MainFormTest {
 protected:
  // The seven values the registry holds once the window is gone.
  std::string StoredTreeFont() {
    Form.reset();
    auto store = CreateMainFormStore(*Registry);
    store->LoadSettings();
    std::string values;
    for (const char* name : {"Name", "Size", "Height", "Style", "Color", "Charset", "Pitch"})
      values += std::string(name) + "=" +
                SettingToString(store->PropertyValue(std::string("PageTree.Font.") + name)) + " ";
    return values;
  }
  QWidget& TreeControl() { return *Form->Tree()->PageTree; }
  // An installed family the window does not use.
  QString OtherFamily() {
    for (const QString& family : QFontDatabase::families())
      if (family != Form->font().family() && !QFontDatabase::isPrivateFamily(family)) return family;
    return {};
  }
};

TEST_F(TreeFontTest, ANewWindowKeepsTheDesignAndWritesItBackUnchanged) {
  Create();
  EXPECT_EQ(TreeControl().font(), Form->font());
  EXPECT_FALSE(TreeControl().testAttribute(Qt::WA_SetFont));
  // Also where Tahoma is missing and the tree shows the desktop's font instead.
  EXPECT_EQ(StoredTreeFont(), "Name=Tahoma Size=8 Height=-11 Style= Color=" +
                                  std::to_string(clWindowText) + " Charset=1 Pitch=fpDefault ");
}

TEST_F(TreeFontTest, TheUsersFontAndColourSurviveARestart) {
  Create();
  QString family = OtherFamily();
  if (family.isEmpty()) GTEST_SKIP() << "only one font family is installed";
  QFont font = TreeControl().font();
  font.setFamily(family);
  font.setPointSize(11);
  font.setItalic(true);
  TreeControl().setFont(font);
  QPalette palette = TreeControl().palette();
  palette.setColor(QPalette::Text, QColor(0x12, 0x34, 0x56));
  TreeControl().setPalette(palette);
  EXPECT_EQ(StoredTreeFont(), "Name=" + family.toStdString() +
                                  " Size=11 Height=-15 Style=fsItalic Color=5649426 Charset=1 "
                                  "Pitch=fpDefault ");
  Create();
  EXPECT_EQ(TreeControl().font().family(), family);
  EXPECT_EQ(TreeControl().font().pointSize(), 11);
  EXPECT_TRUE(TreeControl().font().italic());
  EXPECT_FALSE(TreeControl().font().bold());
  EXPECT_EQ(TreeControl().palette().color(QPalette::Text), QColor(0x12, 0x34, 0x56));
}

TEST_F(TreeFontTest, UnusableStoredValuesLeaveASafeFontAndAreNotOverwritten) {
  Preset([](SettingsStore& s) {
    s.SetPropertyValue("PageTree.Font.Name", std::string("No Such Font 123"));
    s.SetPropertyValue("PageTree.Font.Size", 500);
    s.SetPropertyValue("PageTree.Font.Style", std::string("fsBold,fsBlinking"));
    s.SetPropertyValue("PageTree.Font.Color", 0x7F000000);  // no colour of its own
    s.SetPropertyValue("PageTree.Font.Charset", 238);
    s.SetPropertyValue("PageTree.Font.Pitch", std::string("fpFixed"));
  });
  Create();
  EXPECT_EQ(TreeControl().font().family(), Form->font().family());
  EXPECT_EQ(TreeControl().font().pointSize(), 86);
  EXPECT_TRUE(TreeControl().font().bold());
  EXPECT_EQ(TreeControl().palette().color(QPalette::Text), Form->palette().color(QPalette::Text));
  EXPECT_EQ(StoredTreeFont(), "Name=No Such Font 123 Size=86 Height=-115 Style=fsBold Color=" +
                                  std::to_string(0x7F000000) + " Charset=238 Pitch=fpFixed ");
}

// ---- Always on top, help, about box ----

TEST_F(MainFormTest, AlwaysOnTopTogglesAndSurvivesARestart) {
  Create();
  EXPECT_FALSE(Form->AlwaysOnTop());
  Form->AlwaysOnTopItem->trigger();
  EXPECT_TRUE(Form->AlwaysOnTop());
  EXPECT_TRUE(Form->AlwaysOnTopItem->isChecked());
  Restart();
  EXPECT_TRUE(Form->AlwaysOnTop());
  EXPECT_TRUE(Form->AlwaysOnTopItem->isChecked());
  Form->AlwaysOnTopItem->trigger();
  EXPECT_FALSE(Form->AlwaysOnTop());
  Restart();
  EXPECT_FALSE(Form->AlwaysOnTop());
}

TEST_F(MainFormTest, HelpCommandsHandTheManualAndTheWebPageToTheShell) {
  Create();
  Form->ManualItem->trigger();
  Form->WWWItem->trigger();
  ASSERT_EQ(Shell.Files.size(), 1u);
  EXPECT_EQ(Shell.Files[0],
            (QCoreApplication::applicationDirPath() + "/help/manual.htm").toStdString());
  ASSERT_EQ(Shell.Urls.size(), 1u);
  EXPECT_EQ(Shell.Urls[0],
            std::string("http://") + ZABO_WEB_HOST + "/php/redirect.php?what=zabo&version=1.90");
}

// F1 and the web page with a desktop whose opener fails (no browser): the window goes on at once
// and tells the user when the opener gives up.
TEST_F(MainFormTest, AnOpenerThatFailsLaterIsReported) {
  TStubOpener opener(3, 0.5);
  DesktopShell = std::make_unique<TQtShell>();
  Create();
  const std::string manual =
      (QCoreApplication::applicationDirPath() + "/help/manual.htm").toStdString();
  const std::string web =
      std::string("http://") + ZABO_WEB_HOST + "/php/redirect.php?what=zabo&version=1.90";
  for (const auto& [action, address] :
       {std::pair{Form->ManualItem, manual}, std::pair{Form->WWWItem, web}}) {
    SCOPED_TRACE(address);
    Prompts.Asked.clear();
    action->trigger();
    EXPECT_TRUE(Prompts.Asked.empty()) << "the window waited for the opener";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Prompts.Asked.empty(); }, 5000));
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_EQ(Prompts.Asked[0].Text, "Nelze otevřít „" + address + "“.");
    EXPECT_EQ(Prompts.Asked[0].Caption, "Zabo");
    EXPECT_EQ(Prompts.Asked[0].Icon, TMsgIcon::Error);
  }
  EXPECT_EQ(opener.Arguments(), manual + "\n" + web + "\n");
}

// Where the desktop has nothing to open an address with, the window says so, naming it.
TEST_F(MainFormTest, AnAddressTheDesktopCannotOpenIsReported) {
  Create();
  Shell.Refuse = true;
  const std::string manual =
      (QCoreApplication::applicationDirPath() + "/help/manual.htm").toStdString();
  const std::string web =
      std::string("http://") + ZABO_WEB_HOST + "/php/redirect.php?what=zabo&version=1.90";
  struct {
    const char* Name;
    std::function<void()> Open;
    std::string Address;
  } cases[] = {
      {"manual", [&] { Form->ManualItem->trigger(); }, manual},
      {"web page", [&] { Form->WWWItem->trigger(); }, web},
      {"link in a text",
       [&] {
         Doc().ActivePageObject()->SetText("see www.example.cz now");
         Form->Editor().SetSelection(6, 0);
         Form->Pane().PageTextDblClick();
       },
       "www.example.cz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Prompts.Asked.clear();
    c.Open();
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_EQ(Prompts.Asked[0].Text, "Nelze otevřít „" + c.Address + "“.");
    EXPECT_EQ(Prompts.Asked[0].Caption, "Zabo");
    EXPECT_EQ(Prompts.Asked[0].Icon, TMsgIcon::Error);
  }
  // An address the desktop opens goes by without a word.
  Shell.Refuse = false;
  Prompts.Asked.clear();
  Form->WWWItem->trigger();
  EXPECT_TRUE(Prompts.Asked.empty());
}

TEST(AboutDlgTest, CompactWithoutAdditionalTextAndLinksGoToTheShell) {
  std::vector<QUrl> opened;
  TAboutInfo info{"Zabo", "1.90", "(c) X", "http://example.org/", "me@example.org", ""};
  TAboutDlg compact(info, [&](const QUrl& url) { opened.push_back(url); });
  EXPECT_EQ(compact.windowTitle().toStdString(), "O aplikaci");
  EXPECT_EQ(compact.VersionLabel->text().toStdString(), "Verze 1.90");
  EXPECT_EQ(compact.height(), 184);
  EXPECT_EQ(compact.OKBtn->y(), 150);
  EXPECT_EQ(compact.ContactPanel->height(), 66);
  EXPECT_TRUE(compact.AdditionalMemo->isHidden());
  QTest::mouseClick(compact.EmailLabel, Qt::LeftButton);
  QTest::mouseClick(compact.WWWLabel, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].toString().toStdString(), "mailto:me@example.org");
  EXPECT_EQ(opened[1].toString().toStdString(), "http://example.org/");

  info.Additional = "More";
  TAboutDlg full(info, nullptr);
  EXPECT_EQ(full.size(), QSize(296, 320));
  EXPECT_FALSE(full.AdditionalMemo->isHidden());
  EXPECT_TRUE(full.AdditionalMemo->isReadOnly());
}

TEST(AboutDlgTest, LinkUnderThePointerTurnsRed) {
  TAboutDlg box({"Zabo", "1.90", "", "w", "e", ""}, nullptr);
  auto color = [](QLabel* label) { return label->styleSheet().toStdString(); };
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  QApplication::sendEvent(box.EmailLabel, &enter);
  EXPECT_EQ(color(box.EmailLabel), "color: #ff0000");
  EXPECT_EQ(color(box.WWWLabel), "color: #0000ff");
  QApplication::sendEvent(box.WWWLabel, &enter);
  EXPECT_EQ(color(box.EmailLabel), "color: #0000ff");
  EXPECT_EQ(color(box.WWWLabel), "color: #ff0000");
  QApplication::sendEvent(box.WWWLabel, &leave);
  EXPECT_EQ(color(box.WWWLabel), "color: #0000ff");
}

// ---- Look routines ----

TEST(TahomaTest, LightenColorHalvesTheDistanceToWhite) {
  struct {
    int In, Out;
  } cases[] = {{192, 224}, {0, 128}, {255, 255}, {254, 255}, {128, 192}};
  for (const auto& c : cases) {
    QColor lit = LightenColor(QColor(c.In, c.In, c.In));
    EXPECT_EQ(lit.red(), c.Out) << c.In;
    EXPECT_EQ(lit.blue(), c.Out) << c.In;
  }
  LowColorDisplay = true;
  EXPECT_EQ(LightButtonFace(), QApplication::palette().color(QPalette::Button));
  LowColorDisplay = false;
  EXPECT_EQ(LightButtonFace(), LightenColor(QApplication::palette().color(QPalette::Button)));
}

TEST(TahomaTest, TintsPanelsOnlyAndFallsBackToTheDesktopFont) {
  QFrame panel;
  TintPanel(&panel);
  EXPECT_EQ(panel.palette().color(QPalette::Window), LightButtonFace());
  // Controls that are frames without being panels stay as they are.
  QPushButton button;
  QLabel label;
  QPlainTextEdit editor;
  for (QWidget* other : std::initializer_list<QWidget*>{&button, &label, &editor}) {
    QColor before = other->palette().color(QPalette::Window);
    TintPanel(other);
    EXPECT_EQ(other->palette().color(QPalette::Window), before) << other->metaObject()->className();
    EXPECT_FALSE(other->autoFillBackground()) << other->metaObject()->className();
  }

  QWidget window;
  window.setFont(QFont("Tahoma", 8));
  FixFormFont(&window, true);
  EXPECT_EQ(window.font().family(), "Tahoma");
  FixFormFont(&window, false);
  EXPECT_EQ(window.font().family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  EXPECT_EQ(window.font().pointSize(), 8);
}

// ---- Name animation ----

TEST(NameAnimationTest, RowsHaveTheirSizesAndEveryLineLandsTwelveBlanksIn) {
  for (int row = 0; row < 7; ++row) {
    std::string art = NameArt[row];
    EXPECT_EQ(art.size(), 48u);
    EXPECT_EQ(art.front(), '[');
    EXPECT_EQ(art.back(), ']');
  }
  EXPECT_EQ(std::string(NameArt[7]), std::string(36, ' '));
  for (int line = 0; line < 24; ++line) {
    EXPECT_EQ(NameAnimationLine(48, line), std::string(12, ' ') + NameArt[line % 8]) << line;
    EXPECT_EQ(NameAnimationLine(0, line), line % 2 ? std::string(60, ' ') : std::string());
  }
  std::string row0 = NameArt[0];
  EXPECT_EQ(NameAnimationLine(10, 0), row0.substr(26, 10));
  EXPECT_EQ(NameAnimationLine(10, 1), std::string(50, ' ') + std::string(NameArt[1]).substr(0, 10));
  EXPECT_EQ(NameAnimationLine(40, 2), std::string(4, ' ') + NameArt[2]);
}

TEST_F(MainFormTest, NameAnimationLeavesTextSelectionAndHistoryAlone) {
  Create();
  Doc().InsertText(0, 0, "hello\r\nworld");
  Doc().SetModified(false);
  Form->Editor().SetSelection(7, 3);
  std::size_t undo = Doc().UndoList().size();
  Form->PlayNameAnimation(0, 0);
  EXPECT_EQ(Form->Editor().Text(), "hello\r\nworld");
  EXPECT_EQ(Form->Editor().SelStart(), 7);
  EXPECT_EQ(Form->Editor().SelLength(), 3);
  EXPECT_EQ(Doc().ActivePageObject()->Text(), "hello\r\nworld");
  EXPECT_FALSE(Doc().Modified());
  EXPECT_EQ(Doc().UndoList().size(), undo);
}

// Save asks before writing over a file another program changed since we read it; No keeps the
// changes and the other program's file.
TEST_F(MainFormTest, SaveAsksBeforeWritingOverAFileChangedBehindOurBack) {
  const std::string path = WriteDocument("shared.zbd", {"Mine:a"});
  Create({QString::fromStdString(path)});
  Doc().RenameGroup("changed");
  using namespace std::chrono_literals;
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + 5s);
  const std::string theirs = ReadBytes(path);
  Prompts.Answers = {TMsgResult::No};
  Form->FileSave();
  ASSERT_EQ(Prompts.Asked.size(), 1u);
  EXPECT_EQ(Prompts.Asked[0].Text,
            "Soubor " + path + " byl mezitím změněn jiným programem. Přesto ho přepsat?");
  EXPECT_EQ(Prompts.Asked[0].Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(ReadBytes(path), theirs);
  EXPECT_TRUE(Doc().Modified());
  Prompts.Answers = {TMsgResult::Yes};
  Form->FileSave();
  EXPECT_NE(ReadBytes(path), theirs);
  EXPECT_FALSE(Doc().Modified());
  // Saved by us, the next save asks nothing.
  Doc().RenameGroup("again");
  Form->FileSave();
  EXPECT_EQ(Prompts.Asked.size(), 2u);
}
