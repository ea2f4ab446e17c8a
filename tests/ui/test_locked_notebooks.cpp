// Locked notebooks in the window: every way of opening asks for the password (a wrong one again,
// Storno keeps the document that was there), saves stay locked, a copy in another format is
// only written after a warning, the lock commands change the file on disk at once, and the
// recovery copy of a locked notebook is sealed and comes back with its password. No file the
// window writes holds the notes readably.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <chrono>
#include <regex>

#include "MainFormFixture.h"
#include "recovery/RecoveryOffer.h"
#include "recovery/SnapshotScheduler.h"
#include "support/LockedFiles.h"
#include "support/RecoveryOwners.h"
#include "ui/LockCommands.h"
#include "ui/SearchReplaceBar.h"

namespace fs = std::filesystem;

namespace {

// Words that stand only in the notes, never in a name or a setting.
const std::string Secret = "kakaovy-dort-4711";
const std::string Edit = "orion-8821 ";

// Answers the window's password questions from a script; an unscripted question fails the test
// and is cancelled.
class TScriptedPasswordPrompts : public IPasswordPrompts {
 public:
  std::optional<TSecret> Password(const std::string& name, bool again) override {
    Asked.push_back(name + (again ? " again" : ""));
    return Next(Answers);
  }
  std::optional<TSecret> NewPassword(const std::string& name, bool change) override {
    Asked.push_back(name + (change ? " change" : " lock"));
    return Next(NewAnswers);
  }
  std::deque<std::optional<std::string>> Answers, NewAnswers;
  std::vector<std::string> Asked;

 private:
  static std::optional<TSecret> Next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) {
      ADD_FAILURE() << "an unexpected password question";
      return std::nullopt;
    }
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    if (!answer) return std::nullopt;
    return TSecret::CopyOf(*answer);
  }
};

bool Contains(const std::string& bytes, const std::string& word) {
  return bytes.find(word) != std::string::npos;
}

// A file's bytes, and for a settings file also its binary values decoded: lists and the recent
// files are kept there as hex bytes, which no search for a word would find.
std::string ReadDecoded(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::string joined;  // without the line continuations of long values
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\\' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      for (++i; i + 1 < bytes.size() && bytes[i + 1] == ' ';) ++i;
      continue;
    }
    joined += bytes[i];
  }
  std::string decoded = bytes;
  static const std::regex hex(R"(hex(\([0-9a-f]+\))?:([0-9a-f]{2}(,[0-9a-f]{2})*))");
  for (auto it = std::sregex_iterator(joined.begin(), joined.end(), hex); it != std::sregex_iterator(); ++it) {
    decoded += '\n';
    const std::string run = (*it)[2];
    for (std::size_t i = 0; i + 1 < run.size(); i += 3)
      decoded += static_cast<char>(std::stoi(run.substr(i, 2), nullptr, 16));
  }
  return decoded;
}

bool IsLocked(const std::string& path) {
  return ReadBytes(path).starts_with(LockedMagic);
}

class LockedWindowTest : public MainFormTest {
 protected:
  LockedWindowTest() { Passwords = &Asked; }

  // A locked notebook of one page holding `text`.
  std::string WriteLocked(const std::string& name, const std::string& text,
                          const std::string& password = "heslo") {
    const std::string path = Dir.Path(name);
    TNoListeners quiet;
    TScriptedPasswords none;
    TDocumentLock lock(none);
    TAppDocument document({.Lock = &lock});
    AddPage(document, "Denik", text);
    document.SetActive(0, 0);
    document.SetLockKey(MakeLockKey(password));
    document.SetFileName(path);
    document.SaveDocument();
    return path;
  }
  // The file's notes as another program reading it with `password` sees them.
  std::string ReadWith(const std::string& path, const std::string& password) {
    TNoListeners quiet;
    TScriptedPasswords answers({password});
    TDocumentLock lock(answers);
    TAppDocument document({.Lock = &lock});
    document.SetFileName(path);
    document.LoadDocument();
    return NativeBytes(document);
  }
  std::string ActivePageText() { return Doc().ActiveText(); }
  // Every file under the test's folder that holds `word`.
  std::vector<std::string> FilesHolding(const std::string& word) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(Dir.Root()))
      if (entry.is_regular_file() && Contains(ReadDecoded(entry.path().string()), word))
        found.push_back(entry.path().string());
    return found;
  }

  TCheapKeys Cheap;
  TScriptedPasswordPrompts Asked;
};

// ---- Opening ----

struct TOpenWay {
  const char* Name;
  std::function<void(TScriptedFileDialogs&, TMainForm&, const std::string&)> Open;
};

void PrintTo(const TOpenWay& way, std::ostream* out) {
  *out << way.Name;
}

class LockedOpenTest : public LockedWindowTest, public ::testing::WithParamInterface<TOpenWay> {};

TEST_P(LockedOpenTest, StornoKeepsTheDocumentAndAWrongPasswordIsAskedAgain) {
  const std::string path = WriteLocked("notes.zbd", Secret);
  Create();
  Doc().TypeText(0, 0, "unsaved words");
  const std::string picture = ModelPicture(), text = ActivePageText(), name = Doc().FileName();
  const QString title = Form->windowTitle();

  // Storno: the window is as it was, unsaved changes included, and no error is shown.
  Prompts.Answers = {TMsgResult::No};  // do not save the changes first
  Asked.Answers = {std::nullopt};
  GetParam().Open(Dialogs, *Form, path);
  EXPECT_EQ(Asked.Asked, std::vector<std::string>{"notes.zbd"});
  EXPECT_EQ(ModelPicture(), picture);
  EXPECT_EQ(TreePicture(), picture);
  EXPECT_EQ(ActivePageText(), text);
  EXPECT_EQ(Doc().FileName(), name);
  EXPECT_TRUE(Doc().Modified());
  EXPECT_FALSE(Doc().Locked());
  EXPECT_EQ(Form->windowTitle(), title);
  EXPECT_EQ(ErrorsShown(Prompts), 0u);

  // A wrong password, then the right one.
  Asked.Asked.clear();
  Prompts.Answers = {TMsgResult::No};
  Asked.Answers = {"spatne", "heslo"};
  GetParam().Open(Dialogs, *Form, path);
  EXPECT_EQ(Asked.Asked, (std::vector<std::string>{"notes.zbd", "notes.zbd again"}));
  EXPECT_EQ(ActivePageText(), Secret);
  EXPECT_EQ(TreePicture(), ModelPicture());
  EXPECT_EQ(Doc().FileName(), path);
  EXPECT_TRUE(Doc().Locked());
  EXPECT_FALSE(Doc().Modified());
  EXPECT_EQ(Form->windowTitle().toStdString(), "notes - Zabo");
  EXPECT_EQ(ErrorsShown(Prompts), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LockedOpenTest,
    ::testing::Values(
        TOpenWay{"Menu",
                 [](TScriptedFileDialogs& dialogs, TMainForm& form, const std::string& path) {
                   dialogs.OpenAnswers.push_back(path);
                   form.FileOpen();
                 }},
        TOpenWay{"RecentFile",
                 [](TScriptedFileDialogs&, TMainForm& form, const std::string& path) {
                   form.PFormSettingsMRUClick(path);
                 }},
        TOpenWay{"Drop", [](TScriptedFileDialogs&, TMainForm& form,
                            const std::string& path) { form.OpenDroppedFile(path); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// The tray's recent files start the program with the file, as the command line does.
TEST_F(LockedWindowTest, TheCommandLineAsksTooAndStornoStartsANewDocument) {
  const std::string path = WriteLocked("notes.zbd", Secret);
  Asked.Answers = {std::nullopt};
  Create({QString::fromStdString(path)});
  EXPECT_EQ(Asked.Asked, std::vector<std::string>{"notes.zbd"});
  EXPECT_EQ(GroupNames(), "Skupina 1,Skupina 2,Skupina 3,Skupina 4");
  EXPECT_EQ(Doc().FileName(), UntitledFileName);
  EXPECT_FALSE(Doc().HasFile());
  EXPECT_EQ(ErrorsShown(Prompts), 0u);

  Asked.Answers = {"spatne", "heslo"};
  Restart({QString::fromStdString(path)});
  EXPECT_EQ(ActivePageText(), Secret);
  EXPECT_TRUE(Doc().Locked());
  EXPECT_TRUE(Doc().HasFile());
}

TEST_F(LockedWindowTest, ADamagedLockedFileIsReportedAndTheDocumentStays) {
  const std::string path = WriteLocked("notes.zbd", Secret);
  std::string bytes = ReadBytes(path);
  bytes[bytes.size() - 5] ^= 1;
  WriteBytes(path, bytes);
  Create();
  Doc().TypeText(0, 0, "unsaved words");
  const std::string picture = ModelPicture(), name = Doc().FileName();
  Prompts.Answers = {TMsgResult::No};
  Asked.Answers = {"heslo"};
  Form->PFormSettingsMRUClick(path);
  EXPECT_EQ(ErrorsShown(Prompts), 1u);
  EXPECT_EQ(ModelPicture(), picture);
  EXPECT_EQ(Doc().FileName(), name);
  EXPECT_TRUE(Doc().Modified());
}

// ---- Saving ----

TEST_F(LockedWindowTest, SavesSaveAsAndTheAutomaticSaveKeepTheNotebookLocked) {
  Preset([](SettingsStore& store) {
    store.SetBool("AutoSave", true);
    store.SetInt("AutoSaveTimeout", 1);
  });
  const std::string path = WriteLocked("notes.zbd", Secret);
  Asked.Answers = {"heslo"};
  Create({QString::fromStdString(path)});

  Doc().TypeText(0, 0, Edit);
  Form->FileSave();
  EXPECT_TRUE(IsLocked(path));
  EXPECT_EQ(ReadWith(path, "heslo"), NativeBytes(Doc()));

  const std::string copy = Dir.Path("copy.zbd");
  Dialogs.SaveAnswers.push_back(copy);
  Form->FileSaveAs();
  EXPECT_EQ(Doc().FileName(), copy);
  EXPECT_TRUE(IsLocked(copy));
  EXPECT_EQ(ReadWith(copy, "heslo"), NativeBytes(Doc()));

  Doc().TypeText(0, 0, "auto ");
  Ticks.Advance(60000);
  Form->Pane().IdleUpdate();
  EXPECT_FALSE(Doc().Modified()) << "the automatic save did not run";
  EXPECT_TRUE(IsLocked(copy));
  EXPECT_EQ(ReadWith(copy, "heslo"), NativeBytes(Doc()));
  EXPECT_EQ(Prompts.Asked.size(), 0u);
  EXPECT_TRUE(FilesHolding(Secret).empty());
  EXPECT_TRUE(FilesHolding(Edit).empty());
}

struct TSaveAsCase {
  const char* Name;
  const char* File;
  TMsgResult Answer;
};

void PrintTo(const TSaveAsCase& c, std::ostream* out) {
  *out << c.Name;
}

class LockedSaveAsTest : public LockedWindowTest, public ::testing::WithParamInterface<TSaveAsCase> {};

TEST_P(LockedSaveAsTest, ACopyInAnotherFormatIsWrittenOnlyAfterTheWarning) {
  const std::string path = WriteLocked("notes.zbd", Secret);
  Asked.Answers = {"heslo"};
  Create({QString::fromStdString(path)});
  const std::string copy = Dir.Path(GetParam().File);
  Dialogs.SaveAnswers.push_back(copy);
  Prompts.Answers = {GetParam().Answer};
  Form->FileSaveAs();

  ASSERT_EQ(Prompts.Asked.size(), 1u);
  EXPECT_EQ(Prompts.Asked[0].Text, "Soubor „" + std::string(GetParam().File) +
                                       "“ nebude zamčený heslem a kdokoli si ho přečte. Přesto ho uložit?");
  EXPECT_EQ(Prompts.Asked[0].Buttons, TMsgButtons::YesNo);
  if (GetParam().Answer == TMsgResult::Yes) {
    EXPECT_TRUE(Contains(ReadBytes(copy), Secret));
    EXPECT_EQ(Doc().FileName(), copy);
  } else {
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(Doc().FileName(), path);
  }
  // The document keeps its key: saved as a notebook again, it is locked.
  EXPECT_TRUE(Doc().Locked());
  EXPECT_TRUE(IsLocked(path));
}

INSTANTIATE_TEST_SUITE_P(Formats, LockedSaveAsTest,
                         ::testing::Values(TSaveAsCase{"TextYes", "copy.txt", TMsgResult::Yes},
                                           TSaveAsCase{"TextNo", "copy.txt", TMsgResult::No},
                                           TSaveAsCase{"CvdYes", "copy.cvd", TMsgResult::Yes},
                                           TSaveAsCase{"CvdNo", "copy.cvd", TMsgResult::No}),
                         [](const auto& info) { return std::string(info.param.Name); });

// An export is never locked: it is written only after the same kind of warning.
TEST_F(LockedWindowTest, AnExportIsWrittenOnlyAfterTheWarning) {
  const std::string path = WriteLocked("notes.zbd", Secret);
  Asked.Answers = {"heslo"};
  Create({QString::fromStdString(path)});
  // Whether the file, or a file in the folder, at `root` holds the notes.
  const auto holdsSecret = [](const fs::path& root) {
    if (fs::is_regular_file(root)) return Contains(ReadBytes(root.string()), Secret);
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file() && Contains(ReadBytes(entry.path().string()), Secret)) return true;
    return false;
  };
  const struct {
    const char* Chosen;
    const char* Written;  // the web page, or the Markdown folder: the name in the warning
    TMsgResult Answer;
  } cases[] = {{"web.html", "web.html", TMsgResult::No},
               {"web.html", "web.html", TMsgResult::Yes},
               {"notes.md", "notes", TMsgResult::No},
               {"notes.md", "notes", TMsgResult::Yes}};
  for (const auto& c : cases) {
    const bool yes = c.Answer == TMsgResult::Yes;
    SCOPED_TRACE(std::string(c.Chosen) + (yes ? " yes" : " no"));
    Prompts.Asked.clear();
    Dialogs.SaveAnswers.push_back(Dir.Path(c.Chosen));
    Prompts.Answers = {c.Answer};
    Form->findChild<QAction*>("ExportItem")->trigger();
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_EQ(Prompts.Asked[0].Text, "Export „" + std::string(c.Written) +
                                         "“ nebude zamčený heslem a kdokoli si ho přečte. Přesto exportovat?");
    EXPECT_EQ(Prompts.Asked[0].Buttons, TMsgButtons::YesNo);
    const fs::path written = Dir.Path(c.Written);
    ASSERT_EQ(fs::exists(written), yes);
    if (yes) {
      EXPECT_TRUE(holdsSecret(written));
    }
  }
  // The notebook itself stays locked and unchanged.
  EXPECT_TRUE(IsLocked(path));
  EXPECT_FALSE(Doc().Modified());
}

TEST_F(LockedWindowTest, APlainNotebookIsSavedAsTextWithoutAWarning) {
  const std::string path = WriteDocument("plain.zbd", {"Group:page"});
  Create({QString::fromStdString(path)});
  Dialogs.SaveAnswers.push_back(Dir.Path("copy.txt"));
  Form->FileSaveAs();
  EXPECT_TRUE(Prompts.Asked.empty());
  EXPECT_TRUE(fs::exists(Dir.Path("copy.txt")));
}

// ---- The lock commands ----

TEST_F(LockedWindowTest, LockChangeAndUnlockChangeTheFileAtOnce) {
  const std::string path = WriteDocument("notes.zbd", {"Group:page"});
  Create({QString::fromStdString(path)});
  Doc().TypeText(0, 0, Secret);
  TLockCommands& locking = Form->Locking();
  const auto enabled = [&] {
    emit Form->FileMenu->aboutToShow();
    return std::string(locking.LockItem->isEnabled() ? "lock" : "") +
           (locking.ChangeItem->isEnabled() ? " change" : "") +
           (locking.UnlockItem->isEnabled() ? " unlock" : "");
  };
  EXPECT_EQ(enabled(), "lock");

  // Cancelled: nothing changes.
  Asked.NewAnswers = {std::nullopt};
  locking.Lock();
  EXPECT_FALSE(Doc().Locked());
  EXPECT_TRUE(Doc().Modified());

  // Locked: saved at once, the unsaved words with it.
  Asked.NewAnswers = {"prvni"};
  locking.Lock();
  EXPECT_EQ(Asked.Asked, (std::vector<std::string>{"notes.zbd lock", "notes.zbd lock"}));
  EXPECT_TRUE(IsLocked(path));
  EXPECT_FALSE(Contains(ReadBytes(path), Secret));
  EXPECT_EQ(ReadWith(path, "prvni"), NativeBytes(Doc()));
  EXPECT_FALSE(Doc().Modified());
  EXPECT_EQ(enabled(), " change unlock");

  // Another password: the old one no longer opens the file.
  Asked.NewAnswers = {"druhe"};
  locking.ChangePassword();
  EXPECT_EQ(ReadWith(path, "druhe"), NativeBytes(Doc()));
  EXPECT_THROW(ReadWith(path, "prvni"), EAbort);  // wrong, and no other password to try

  // Unlocked for good after the question; No leaves it locked.
  Prompts.Answers = {TMsgResult::No};
  locking.Unlock();
  EXPECT_TRUE(IsLocked(path));
  Prompts.Answers = {TMsgResult::Yes};
  locking.Unlock();
  EXPECT_EQ(Prompts.Asked.back().Text,
            "Dokument „notes.zbd“ se uloží bez hesla a kdokoli si ho přečte. Odemknout ho trvale?");
  EXPECT_FALSE(IsLocked(path));
  EXPECT_TRUE(Contains(ReadBytes(path), Secret));
  EXPECT_EQ(enabled(), "lock");
}

TEST_F(LockedWindowTest, LockingADocumentWithoutAFileAsksForOneAndACancelTakesTheLockBack) {
  Create();
  Doc().TypeText(0, 0, Secret);
  Asked.NewAnswers = {"heslo", "heslo"};
  Dialogs.SaveAnswers = {std::nullopt};
  Form->Locking().Lock();
  EXPECT_EQ(Dialogs.SaveRequests.size(), 1u);
  EXPECT_FALSE(Doc().Locked());
  EXPECT_TRUE(Doc().Modified());

  const std::string path = Dir.Path("new.zbd");
  Dialogs.SaveAnswers = {path};
  Form->Locking().Lock();
  EXPECT_TRUE(Doc().Locked());
  EXPECT_EQ(Doc().FileName(), path);
  EXPECT_EQ(ReadWith(path, "heslo"), NativeBytes(Doc()));
}

// ---- Recovery ----

TEST_F(LockedWindowTest, ASnapshotIsSealedAndComesBackWithThePassword) {
  const std::string path = WriteLocked("notes.zbd", Secret);
  Asked.Answers = {"heslo"};
  Create({QString::fromStdString(path)});
  Doc().TypeText(0, 0, Edit);
  TSnapshotScheduler& recovery = Form->Recovery();
  for (std::uint32_t waited = 0; waited <= TSnapshotScheduler::IntervalMs; waited += 1000) {
    Ticks.Advance(1000);
    recovery.Poll();
  }
  recovery.Flush();
  const std::string snapshot = recovery.SnapshotPath();
  ASSERT_TRUE(fs::exists(snapshot));
  EXPECT_TRUE(IsLocked(snapshot));
  EXPECT_EQ(FilesHolding(Secret), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding(Edit), std::vector<std::string>{});
  const std::string unsaved = NativeBytes(Doc());

  // What a crash leaves: the same copy under an owner that is gone.
  const TRecoveryStore store(recovery.Store().Folder());
  const std::string sealed = ReadBytes(snapshot);
  store.Write("crashed", sealed.data(), sealed.size(), {GoneOwner(), path, Doc().DiskStamp()});

  // Storno at the password: the starting document stays, and the copy waits in old/.
  Prompts.Answers = {TMsgResult::Yes};
  Asked.Asked.clear();
  Asked.Answers = {std::nullopt};
  Restart();
  Form->OfferRecovery();
  EXPECT_EQ(Asked.Asked, std::vector<std::string>{"notes.zbd"});
  EXPECT_EQ(GroupNames(), "Skupina 1,Skupina 2,Skupina 3,Skupina 4");
  EXPECT_FALSE(Doc().Modified());
  EXPECT_TRUE(store.Orphans().empty());
  std::vector<std::string> aside;
  for (const auto& entry : fs::directory_iterator(store.AsideFolder()))
    if (entry.path().extension() == ".zbd") aside.push_back(ReadBytes(entry.path().string()));
  EXPECT_EQ(aside, std::vector<std::string>{sealed});

  // The same copy left once more: a wrong password, then the right one.
  store.Write("crashed", sealed.data(), sealed.size(), {GoneOwner(), path, Doc().DiskStamp()});
  Prompts.Answers = {TMsgResult::Yes};
  Asked.Asked.clear();
  Asked.Answers = {"spatne", "heslo"};
  Form->OfferRecovery();
  EXPECT_EQ(Asked.Asked, (std::vector<std::string>{"notes.zbd", "notes.zbd again"}));
  EXPECT_EQ(NativeBytes(Doc()), unsaved);
  EXPECT_EQ(Doc().FileName(), path);
  EXPECT_TRUE(Doc().Modified());
  EXPECT_TRUE(Doc().Locked());
  Form->FileSave();
  EXPECT_EQ(ReadWith(path, "heslo"), unsaved);
  EXPECT_EQ(ErrorsShown(Prompts), 0u);
  Form.reset();  // the settings are written
  EXPECT_EQ(FilesHolding(Secret), std::vector<std::string>{});
  EXPECT_EQ(FilesHolding(Edit), std::vector<std::string>{});
  EXPECT_TRUE(Contains(ReadDecoded(Dir.Path("registry.reg")), path)) << "the recent files";
}

// What the user looked for tells what the notebook holds: searched in a locked one, it stays out
// of the settings (and is kept as before for a plain one).
TEST_F(LockedWindowTest, SearchesInALockedNotebookStayOutOfTheSettings) {
  const std::string plain = WriteDocument("plain.zbd", {"Group:page"});
  const std::string locked = WriteLocked("notes.zbd", Secret);
  Create({QString::fromStdString(plain)});
  TSearchReplaceBar& bar = *Form->SearchReplaceBar();
  bar.FindCombo->setEditText("plain-term");
  bar.Find();
  Asked.Answers = {"heslo"};
  Form->PFormSettingsMRUClick(locked);
  ASSERT_TRUE(Doc().Locked());
  for (const char* term : {"kakaovy", "dort"}) {
    bar.FindCombo->setEditText(term);
    bar.Find();
  }
  bar.ReplaceCombo->setEditText("replaced-term");
  bar.Replace();
  Form.reset();
  const std::string settings = ReadDecoded(Dir.Path("registry.reg"));
  EXPECT_TRUE(Contains(settings, "plain-term"));
  for (const char* term : {"kakaovy", "dort", "replaced-term"})
    EXPECT_FALSE(Contains(settings, term)) << term;
}

// ---- The dialog ----

TEST(PasswordDialog, ANewPasswordMustBeTypedTheSameTwiceAndNotEmpty) {
  TPasswordDialog dialog(TPasswordDialog::TKind::Lock, "notes.zbd");
  EXPECT_EQ(dialog.PromptLabel->text(), "Nové heslo k dokumentu notes.zbd:");
  EXPECT_EQ(dialog.PasswordEdit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog.RepeatEdit->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(dialog.NoteLabel->text().isEmpty());
  dialog.show();
  struct TTry {
    QString First, Second, Problem;
  };
  for (const TTry& t : {TTry{"", "", "Heslo nesmí být prázdné."},
                        TTry{"žluťoučký", "zlutoucky", "Hesla se neshodují. Zadejte je znovu."}}) {
    dialog.PasswordEdit->setText(t.First);
    dialog.RepeatEdit->setText(t.Second);
    dialog.OkBtn->click();
    EXPECT_TRUE(dialog.isVisible()) << t.Problem.toStdString();
    EXPECT_EQ(dialog.ProblemLabel->text(), t.Problem);
    EXPECT_TRUE(dialog.PasswordEdit->text().isEmpty() && dialog.RepeatEdit->text().isEmpty())
        << "both are typed again";
  }
  dialog.PasswordEdit->setText("žluťoučký");
  dialog.RepeatEdit->setText("žluťoučký");
  dialog.OkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const TSecret password = dialog.TakePassword();
  EXPECT_EQ(password.View(), "žluťoučký");  // UTF-8
  EXPECT_TRUE(dialog.PasswordEdit->text().isEmpty());
}

TEST(PasswordDialog, TheOpeningQuestionNamesTheFileAndSaysWhenThePasswordWasWrong) {
  TPasswordDialog dialog(TPasswordDialog::TKind::Open, "notes.zbd");
  EXPECT_EQ(dialog.PromptLabel->text(), "Heslo k dokumentu notes.zbd:");
  EXPECT_EQ(dialog.PasswordEdit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(dialog.RepeatEdit, nullptr);
  EXPECT_TRUE(dialog.ProblemLabel->isHidden());
  dialog.ShowWrongPassword();
  EXPECT_FALSE(dialog.ProblemLabel->isHidden());
  EXPECT_EQ(dialog.ProblemLabel->text(), "Heslo není správné. Zadejte ho znovu.");
}

}  // namespace
