// Recovery snapshots in the window: a change reaches the disk one interval after it was made;
// the copy goes with the unsaved changes (save, New, Open, a dropped file, a clean exit) and
// stays when a save fails; at start the copy a crashed Zabo left is offered back.
#include <algorithm>
#include <chrono>
#include <set>
#include <system_error>

#include "MainFormFixture.h"
#include "core/NativeFormat.h"
#include "recovery/RecoveryOffer.h"
#include "recovery/SnapshotScheduler.h"
#include "support/RecoveryOwners.h"

namespace fs = std::filesystem;

namespace {

const std::string Untitled = UntitledFileName;
const char* const NewGroups = "Skupina 1,Skupina 2,Skupina 3,Skupina 4";
constexpr std::uint32_t Interval = TSnapshotScheduler::IntervalMs;

class RecoveryTest : public MainFormTest {
 protected:
  TSnapshotScheduler& Recovery() { return Form->Recovery(); }
  TRecoveryStore Store() const { return TRecoveryStore(Dir.Root() / "xdg-state/zabo/recovery"); }

  // The clock moves on and the scheduler has its look every second, as its timer would.
  void Wait(std::uint32_t ms) {
    for (std::uint32_t step = 0; ms > 0; ms -= step) {
      step = std::min<std::uint32_t>(ms, 1000);
      Ticks.Advance(step);
      Recovery().Poll();
    }
  }
  // This window's snapshot once the writer is done, nothing when there is none.
  std::optional<std::string> Snapshot() {
    Recovery().Flush();
    std::string path = Recovery().SnapshotPath();
    if (!fs::exists(path)) return std::nullopt;
    return ReadBytes(path);
  }
  std::optional<TSnapshotInfo> Lock() {
    Recovery().Flush();
    fs::path path = Store().LockPath(Recovery().Id());
    TSnapshotInfo info;
    if (!fs::exists(path) || !TRecoveryStore::DecodeInfo(ReadBytes(path), info)) return std::nullopt;
    return info;
  }
  std::string DocumentBytes() {
    std::string bytes(NativeDocumentSize(Doc()), '\0');
    WriteNativeDocumentTo(Doc(), bytes.data(), bytes.size());
    return bytes;
  }
  std::set<std::string> StoreFiles() const {
    std::set<std::string> names;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(Store().Folder(), none))
      names.insert(entry.path().filename().string());
    return names;
  }

  // What a Zabo that crashed left: its document of `groups`, bound to `file`, written `age` ago.
  void LeaveOrphan(const std::string& id, const std::string& file,
                   const std::vector<std::string>& groups, std::chrono::seconds age,
                   const TProcessIdentity& owner = GoneOwner()) {
    const std::string bytes = ReadBytes(WriteDocument(id + "-source.zbd", groups));
    Store().Write(id, bytes.data(), bytes.size(), {owner, file});
    fs::last_write_time(Store().SnapshotPath(id), fs::file_time_type::clock::now() - age);
  }
  // A window starts and shows; the questions of the start come over it.
  void StartShown(QStringList arguments = {}) {
    Create(std::move(arguments));
    Form->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  static std::string Question(const std::string& name) {
    return FormatMsg(RecoveryQuestion, name);
  }
};

}  // namespace

// ---- Taking snapshots ----

TEST_F(RecoveryTest, AChangeIsCopiedOneIntervalAfterItWasMadeAndOnlyOnce) {
  Create();
  Recovery().Poll();
  Doc().TypeText(0, 0, "first words");
  Wait(Interval - 1);
  EXPECT_FALSE(Snapshot());
  Wait(1);
  EXPECT_EQ(Snapshot(), DocumentBytes());
  std::optional<TSnapshotInfo> lock = Lock();
  ASSERT_TRUE(lock);
  EXPECT_EQ(lock->Owner, CurrentProcess());
  EXPECT_EQ(lock->FileName, "");  // a new document has no file
  const std::string first = *Snapshot();

  // The next change waits for its own interval.
  Doc().RenamePage("Renamed");
  Wait(Interval / 3);
  EXPECT_EQ(Snapshot(), first);
  Wait(Interval);
  EXPECT_EQ(Snapshot(), DocumentBytes());
  EXPECT_NE(Snapshot(), first);

  // Nothing changed since: the file is not written again.
  const auto written = fs::last_write_time(Recovery().SnapshotPath());
  Wait(3 * Interval);
  EXPECT_EQ(fs::last_write_time(Recovery().SnapshotPath()), written);
}

// The first look after a suspend (or a long operation) finds the change overdue: it makes the
// memory ready and the copy follows at the next look, into that memory. Memory made ready is
// never held once the copy is taken.
TEST_F(RecoveryTest, ACopyOverdueAfterASuspendUsesTheMemoryMadeReadyAndKeepsNone) {
  Create();
  Recovery().Poll();
  // Large enough that making its memory ready takes longer than taking a copy.
  std::string lines;
  for (int i = 0; i < 12500; ++i) lines += std::string(78, 'x') + "\r\n";
  Doc().TypeText(0, 0, lines);
  for (std::uint32_t asleep : {Interval, 10 * Interval}) {
    SCOPED_TRACE(asleep);
    Doc().TypeText(0, 0, "awake");
    Ticks.Advance(asleep);
    Recovery().Poll();
    Recovery().Flush();
    EXPECT_GE(Recovery().PreparedMemory(), NativeDocumentSize(Doc()));
    Wait(1000);
    EXPECT_EQ(Snapshot(), DocumentBytes());
    EXPECT_EQ(Recovery().PreparedMemory(), 0u);
  }
}

// Every kind of step that changes the document reaches the copy, undo and redo included.
TEST_F(RecoveryTest, EveryKindOfChangeReachesTheCopy) {
  const std::string file = WriteDocument("notes.zbd", {"A:a1,a2,a3", "B:b1", "C"});
  Create({QString::fromStdString(file)});
  Doc().SetActive(0, 0);
  struct TStep {
    const char* Name;
    std::function<void(TAppDocument&)> Run;
  } steps[] = {
      {"typing", [](TAppDocument& d) { d.TypeText(0, 0, "typed"); }},
      {"cutting text", [](TAppDocument& d) { d.CutText(0, 2); }},
      {"renaming a page", [](TAppDocument& d) { d.RenamePage("first"); }},
      {"moving a page", [](TAppDocument& d) { d.MovePageDown(); }},
      {"a new page", [](TAppDocument& d) { d.NewPage(); }},
      {"tagging a group", [](TAppDocument& d) { d.TagGroup(4); }},
      {"renaming a group", [](TAppDocument& d) { d.RenameGroup("Alpha"); }},
      {"moving a group", [](TAppDocument& d) { d.MoveGroupDown(); }},
      {"deleting a group", [](TAppDocument& d) { d.DeleteGroup(); }},
      {"undo", [](TAppDocument& d) { d.Undo(); }},
      {"redo", [](TAppDocument& d) { d.Redo(); }},
      {"undo after saving", [this](TAppDocument& d) {
         Form->FileSave();
         Recovery().Poll();
         d.Undo();
       }},
  };
  for (const TStep& step : steps) {
    const std::string before = DocumentBytes();
    step.Run(Doc());
    ASSERT_NE(DocumentBytes(), before) << step.Name << " changed nothing";
    Wait(Interval);
    EXPECT_EQ(Snapshot(), DocumentBytes()) << step.Name;
    EXPECT_EQ(Lock().value_or(TSnapshotInfo{}).FileName, file) << step.Name;
  }
}

// ---- When the copy goes, and when it stays ----

class RecoveryEndTest;

struct TEndCase {
  const char* Name;
  std::function<void(RecoveryEndTest&, const std::string& other)> Run;
};

class RecoveryEndTest : public RecoveryTest, public ::testing::WithParamInterface<TEndCase> {
 public:
  using RecoveryTest::Dialogs;
  using RecoveryTest::Dir;
  using RecoveryTest::Form;
  using RecoveryTest::Prompts;
};

TEST_P(RecoveryEndTest, TheCopyGoesWithTheUnsavedChanges) {
  const std::string file = WriteDocument("notes.zbd", {"A:a1"});
  const std::string other = WriteDocument("other.zbd", {"Other"});
  Create({QString::fromStdString(file)});
  Doc().RenameGroup("Changed");
  Wait(Interval);
  ASSERT_TRUE(Snapshot());
  ASSERT_TRUE(Lock());
  GetParam().Run(*this, other);
  if (Form) {
    Recovery().Poll();
    Recovery().Flush();
    EXPECT_FALSE(Doc().Modified());
  }
  EXPECT_TRUE(StoreFiles().empty());
  EXPECT_EQ(ErrorsShown(Prompts), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RecoveryEndTest,
    ::testing::Values(
        TEndCase{"Save", [](RecoveryEndTest& t, auto&) { t.Form->FileSave(); }},
        TEndCase{"SaveAs",
                 [](RecoveryEndTest& t, auto&) {
                   t.Dialogs.SaveAnswers.push_back(t.Dir.Path("elsewhere.zbd"));
                   t.Form->FileSaveAs();
                 }},
        TEndCase{"NewWithoutSaving",
                 [](RecoveryEndTest& t, auto&) {
                   t.Prompts.Answers = {TMsgResult::No};
                   t.Form->FileNew();
                 }},
        TEndCase{"OpenWithoutSaving",
                 [](RecoveryEndTest& t, const std::string& other) {
                   t.Prompts.Answers = {TMsgResult::No};
                   t.Dialogs.OpenAnswers.push_back(other);
                   t.Form->FileOpen();
                 }},
        TEndCase{"DroppedFile",
                 [](RecoveryEndTest& t, const std::string& other) {
                   t.Prompts.Answers = {TMsgResult::No};
                   t.Form->OpenDroppedFile(other);
                 }},
        TEndCase{"CloseWithoutSaving",
                 [](RecoveryEndTest& t, auto&) {
                   t.Prompts.Answers = {TMsgResult::No};
                   ASSERT_TRUE(t.Form->close());
                   t.Form.reset();
                 }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A save that fails leaves the changes unsaved, and so their copy too.
TEST_F(RecoveryTest, AFailedSaveKeepsTheCopyAndItsLock) {
  WriteBytes(Dir.Path("plain-file"), "x");
  for (const char* target : {"no-such-folder/notes.zbd", "plain-file/notes.zbd"}) {
    Create();
    Doc().NewGroup();
    Wait(Interval);
    ASSERT_TRUE(Snapshot()) << target;
    Dialogs.SaveAnswers.push_back(Dir.Path(target));
    Form->FileSave();
    ASSERT_EQ(ErrorsShown(Prompts), 1u) << target;
    Prompts.Asked.clear();
    Wait(Interval);
    EXPECT_EQ(Snapshot(), DocumentBytes()) << target;
    EXPECT_TRUE(Lock()) << target;
    EXPECT_TRUE(Doc().Modified()) << target;
  }
}

// ---- The question at start ----

struct TOfferCase {
  const char* Name;
  bool Named;  // the crashed Zabo's document had a file
};

class RecoveryOfferTest : public RecoveryTest, public ::testing::WithParamInterface<TOfferCase> {};

TEST_P(RecoveryOfferTest, YesRestoresTheChangesAsAnEditedDocumentOfItsFile) {
  const std::string file = GetParam().Named ? WriteDocument("notes.zbd", {"Saved:s1"}) : "";
  const std::string saved = GetParam().Named ? ReadBytes(file) : "";
  LeaveOrphan("crashed", file, {"Unsaved:p1,p2", "More"}, std::chrono::seconds(120));
  Prompts.Answers = {TMsgResult::Yes};
  StartShown();

  const std::string name = GetParam().Named ? file : Untitled;
  ASSERT_EQ(Prompts.Texts(), std::vector<std::string>{Question(name)});
  EXPECT_EQ(Prompts.Asked[0].Caption, "Zabo");
  EXPECT_EQ(Prompts.Asked[0].Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(GroupNames(), "Unsaved,More");
  EXPECT_EQ(PageNames(0), "p1,p2");
  EXPECT_EQ(Doc().FileName(), name);
  EXPECT_EQ(Doc().HasFile(), GetParam().Named);
  EXPECT_TRUE(Doc().Modified());
  EXPECT_EQ(Form->windowTitle().toStdString(),
            (GetParam().Named ? std::string("notes") : Untitled) + " - Zabo");
  if (GetParam().Named) {
    EXPECT_EQ(ReadBytes(file), saved);  // untouched until the user saves
  }

  // The snapshot is this window's now: no orphan any more, and its lock names us.
  EXPECT_TRUE(Store().Orphans().empty());
  EXPECT_EQ(Snapshot(), DocumentBytes());
  EXPECT_EQ(Lock().value_or(TSnapshotInfo{}).Owner, CurrentProcess());
  EXPECT_EQ(Lock().value_or(TSnapshotInfo{}).FileName, file);

  // Saving writes the recovered changes to the file (a new document asks for a name) and the
  // copy goes.
  const std::string target = GetParam().Named ? file : Dir.Path("named.zbd");
  if (!GetParam().Named) Dialogs.SaveAnswers.push_back(target);
  Form->FileSave();
  EXPECT_EQ(ReadBytes(target), DocumentBytes());
  Recovery().Poll();
  Recovery().Flush();
  EXPECT_TRUE(StoreFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Documents, RecoveryOfferTest,
                         ::testing::Values(TOfferCase{"WithAFile", true},
                                           TOfferCase{"New", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The crashed Zabo had read the file; another program wrote it afterwards. Saving the restored
// changes must not silently replace that program's work.
TEST_F(RecoveryTest, AFileChangedSinceTheCrashIsNotOverwrittenWithoutAsking) {
  const std::string file = WriteDocument("notes.zbd", {"Saved:s1"});
  const TDiskStamp stamp{file, fs::last_write_time(file).time_since_epoch().count(),
                         fs::file_size(file)};
  const std::string bytes = ReadBytes(WriteDocument("crashed-source.zbd", {"Unsaved"}));
  Store().Write("crashed", bytes.data(), bytes.size(), {GoneOwner(), file, stamp});
  WriteBytes(file, "another program's notes");
  Prompts.Answers = {TMsgResult::Yes, TMsgResult::No};
  StartShown();
  ASSERT_EQ(GroupNames(), "Unsaved");
  EXPECT_EQ(Lock().value_or(TSnapshotInfo{}).Stamp, stamp);  // the copy is ours, still knowing it

  Form->FileSave();
  ASSERT_EQ(Prompts.Texts().size(), 2u);
  EXPECT_EQ(Prompts.Texts()[1],
            "Soubor " + file + " byl mezitím změněn jiným programem. Přesto ho přepsat?");
  EXPECT_EQ(ReadBytes(file), "another program's notes");
  EXPECT_TRUE(Doc().Modified());
}

TEST_F(RecoveryTest, NoPutsTheCopyAsideAndKeepsTheStartingDocument) {
  LeaveOrphan("crashed", "/somewhere/notes.zbd", {"Unsaved"}, std::chrono::seconds(60));
  Prompts.Answers = {TMsgResult::No};
  StartShown();
  ASSERT_EQ(Prompts.Texts(), std::vector<std::string>{Question("/somewhere/notes.zbd")});
  EXPECT_EQ(GroupNames(), NewGroups);
  EXPECT_FALSE(Doc().Modified());
  EXPECT_EQ(StoreFiles(), std::set<std::string>{"old"});
  EXPECT_TRUE(fs::exists(Store().AsideFolder() / "crashed.zbd"));
  EXPECT_TRUE(fs::exists(Store().AsideFolder() / "crashed.lock"));
  Restart();
  Form->show();
  QApplication::processEvents();
  EXPECT_EQ(Prompts.Asked.size(), 1u);  // not asked again
}

// The newest first; once one is restored the others wait for the next start.
TEST_F(RecoveryTest, SeveralCopiesAreOfferedNewestFirstUntilOneIsRestored) {
  LeaveOrphan("oldest", "/n/oldest.zbd", {"Oldest"}, std::chrono::hours(3));
  LeaveOrphan("newest", "/n/newest.zbd", {"Newest"}, std::chrono::hours(1));
  LeaveOrphan("middle", "/n/middle.zbd", {"Middle"}, std::chrono::hours(2));
  Prompts.Answers = {TMsgResult::No, TMsgResult::Yes};
  StartShown();
  EXPECT_EQ(Prompts.Texts(),
            (std::vector<std::string>{Question("/n/newest.zbd"), Question("/n/middle.zbd")}));
  EXPECT_EQ(GroupNames(), "Middle");
  EXPECT_TRUE(fs::exists(Store().AsideFolder() / "newest.zbd"));
  std::vector<TOrphan> left = Store().Orphans();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].Id, "oldest");
}

// A copy whose owner still runs is that Zabo's business; a copy that cannot be read is reported
// and put aside, and the next one is offered.
TEST_F(RecoveryTest, LiveOwnersAreLeftAloneAndADamagedCopyIsPutAside) {
  LeaveOrphan("running", "/n/running.zbd", {"Running"}, std::chrono::seconds(10),
              CurrentProcess());
  LeaveOrphan("good", "/n/good.zbd", {"Good"}, std::chrono::hours(2));
  Store().Write("damaged", "garbage!", 8, {GoneOwner(), "/n/damaged.zbd"});
  Prompts.Answers = {TMsgResult::Yes, TMsgResult::Ok, TMsgResult::Yes};
  StartShown();
  ASSERT_EQ(Prompts.Asked.size(), 3u);
  EXPECT_EQ(Prompts.Asked[0].Text, Question("/n/damaged.zbd"));
  EXPECT_EQ(Prompts.Asked[1].Icon, TMsgIcon::Error);
  EXPECT_EQ(Prompts.Asked[2].Text, Question("/n/good.zbd"));
  EXPECT_EQ(GroupNames(), "Good");
  EXPECT_EQ(Doc().FileName(), "/n/good.zbd");
  EXPECT_TRUE(fs::exists(Store().SnapshotPath("running")));
  EXPECT_TRUE(fs::exists(Store().LockPath("running")));
  EXPECT_EQ(ReadBytes((Store().AsideFolder() / (Recovery().Id() + ".zbd")).string()), "garbage!");
}

// A copy that cannot be read reaches old/ exactly as the crashed Zabo left it, the bytes past the
// damage included, however long its error stays open; the readable part stays in the window as
// an unsaved document, copied from then on like any other.
TEST_F(RecoveryTest, ADamagedCopyReachesOldUntouchedWhileItsErrorIsOpen) {
  const std::string whole = ReadBytes(WriteDocument("source.zbd", {"First:p1", "Second:p2"}));
  // A third group is announced; where it should start, the text that follows the damage.
  const std::string damaged = whole.substr(0, 12) + std::string("\x03\0\0\0", 4) +
                              whole.substr(16, whole.size() - 16 - 8) + "tail after the damage";
  Store().Write("crashed", damaged.data(), damaged.size(), {GoneOwner(), "/n/notes.zbd"});
  Prompts.Answers = {TMsgResult::Yes, TMsgResult::Ok};
  Prompts.WhileAsked = [this](const TScriptedPrompts::TQuestion& question) {
    if (question.Icon == TMsgIcon::Error) Wait(3 * Interval);
  };
  StartShown();
  Prompts.WhileAsked = nullptr;
  ASSERT_EQ(ErrorsShown(Prompts), 1u);
  const std::string aside = (Store().AsideFolder() / (Recovery().Id() + ".zbd")).string();
  EXPECT_EQ(ReadBytes(aside), damaged);

  EXPECT_TRUE(GroupNames().starts_with("First,Second")) << GroupNames();
  EXPECT_TRUE(Doc().Modified());
  Wait(Interval);
  EXPECT_EQ(Snapshot(), DocumentBytes());
  EXPECT_EQ(ReadBytes(aside), damaged);
}

// A file asked for on the command line opens first; the question then comes over it, and Yes
// replaces it (it had no changes to lose).
TEST_F(RecoveryTest, TheCommandLineFileOpensAndTheQuestionStillComes) {
  const std::string asked = WriteDocument("asked.zbd", {"Asked"});
  LeaveOrphan("crashed", "/n/notes.zbd", {"Unsaved"}, std::chrono::seconds(60));
  Prompts.Answers = {TMsgResult::No};
  StartShown({QString::fromStdString(asked)});
  EXPECT_EQ(Prompts.Texts(), std::vector<std::string>{Question("/n/notes.zbd")});
  EXPECT_EQ(GroupNames(), "Asked");
  EXPECT_EQ(Doc().FileName(), asked);
}
