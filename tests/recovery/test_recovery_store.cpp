// The snapshot folder: where it is, who owns what is in it, what an orphan is, and that writing,
// taking over and putting aside leave exactly the files they should.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <optional>
#include <ostream>
#include <thread>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "core/AppDocument.h"
#include "core/BinaryFile.h"
#include "core/NativeFormat.h"
#include "recovery/ProcessIdentity.h"
#include "recovery/RecoveryStore.h"
#include "recovery/SnapshotWriter.h"
#include "settings/SettingsTestSupport.h"
#include "support/NoListeners.h"
#include "support/RecoveryOwners.h"
#include "support/TempFiles.h"
#include "support/WriteSteps.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class RecoveryStoreTest : public ::testing::Test {
 protected:
  // A snapshot left by `owner`, written `age` ago.
  void Leave(const std::string& id, const TProcessIdentity& owner, const std::string& file,
             std::chrono::seconds age, const std::string& bytes = "KVFF0106") {
    Store.Write(id, bytes.data(), bytes.size(), {owner, file});
    fs::last_write_time(Store.SnapshotPath(id), fs::file_time_type::clock::now() - age);
  }

  TTempDir Dir;
  TRecoveryStore Store{Dir.Root() / "recovery"};
};

}  // namespace

TEST(RecoveryFolderTest, FollowsXdgStateHomeElseTheDefaultUnderHome) {
  struct TCase {
    const char* Name;
    std::optional<std::string> StateHome;
    std::string Expected;
  } cases[] = {
      {"set", "/srv/state", "/srv/state/zabo/recovery"},
      {"unset", std::nullopt, "/home/eva/.local/state/zabo/recovery"},
      {"empty", "", "/home/eva/.local/state/zabo/recovery"},
      {"relative, which the standard says to ignore", "state", "/home/eva/.local/state/zabo/recovery"},
  };
  for (const TCase& c : cases) {
    TEnvOverride env;
    env.Set("HOME", "/home/eva");
    env.Set("XDG_STATE_HOME", c.StateHome);
    EXPECT_EQ(TRecoveryStore::DefaultFolder().string(), c.Expected) << c.Name;
  }
}

TEST(ProcessIdentityTest, OnlyTheVeryProcessNamedCountsAsRunning) {
  const TProcessIdentity self = CurrentProcess();
  ASSERT_FALSE(self.StartTime.empty());
  ASSERT_FALSE(self.BootId.empty());

  // A child that has ended and been reaped, and one killed but not yet reaped.
  pid_t reaped = ::fork();
  if (reaped == 0) ::_exit(0);
  ::waitpid(reaped, nullptr, 0);
  pid_t zombie = ::fork();
  if (zombie == 0) ::pause();
  const std::string zombieStart = ProcessStartTime(zombie).value_or("?");
  ::kill(zombie, SIGKILL);
  for (int i = 0; i < 1000 && ProcessStartTime(zombie); ++i) ::usleep(1000);

  struct TCase {
    const char* Name;
    TProcessIdentity Owner;
    bool Running;
  } cases[] = {
      {"this process", self, true},
      {"a reused pid: same pid, another start", GoneOwner(), false},
      {"the same process in an earlier boot", {self.Pid, self.StartTime, "another-boot"}, false},
      {"a process that ended", {reaped, "1", self.BootId}, false},
      {"a killed process its parent has not reaped", {zombie, zombieStart, self.BootId}, false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsRunning(c.Owner), c.Running) << c.Name;
  ::waitpid(zombie, nullptr, 0);
}

TEST(SnapshotInfoTest, EveryFileNameSurvivesTheLockFile) {
  for (std::string file : {"", "/home/eva/notes.zbd", "/tmp/a=b\\c\nd.zbd", "/x/\\n"}) {
    TSnapshotInfo info{{4242, "123456", "boot"}, file}, back;
    ASSERT_TRUE(TRecoveryStore::DecodeInfo(TRecoveryStore::EncodeInfo(info), back)) << file;
    EXPECT_EQ(back.FileName, file);
    EXPECT_EQ(back.Owner, info.Owner);
  }
  TSnapshotInfo ignored;
  for (const char* damaged : {"", "pid=\n", "pid=12x\n", "pid=-3\nfile=/a\n", "garbage"})
    EXPECT_FALSE(TRecoveryStore::DecodeInfo(damaged, ignored)) << damaged;
}

// The file's time and size as the crashed document knew them; a stamp that cannot be read
// counts as none, and one of another file is not written at all.
TEST(SnapshotInfoTest, TheFilesStampSurvivesTheLockFileOrIsLeftOut) {
  const TDiskStamp stamp{"/home/eva/notes.zbd", -1234567890123456789, 987654321};
  TSnapshotInfo info{{4242, "1", "boot"}, stamp.Path, stamp}, back;
  ASSERT_TRUE(TRecoveryStore::DecodeInfo(TRecoveryStore::EncodeInfo(info), back));
  EXPECT_EQ(back.Stamp, stamp);
  info.FileName = "/home/eva/other.zbd";
  ASSERT_TRUE(TRecoveryStore::DecodeInfo(TRecoveryStore::EncodeInfo(info), back));
  EXPECT_EQ(back.Stamp, std::nullopt);
  for (const char* line : {"stamp=12x 5", "stamp=12", "stamp=1 2 3", "stamp="}) {
    ASSERT_TRUE(TRecoveryStore::DecodeInfo(std::string("pid=5\nfile=/a\n") + line + "\n", back));
    EXPECT_EQ(back.Stamp, std::nullopt) << line;
  }
}

TEST_F(RecoveryStoreTest, AWriteLeavesTheSnapshotAndItsLockAndNothingElse) {
  const std::string id = TRecoveryStore::NewId();
  Store.Write(id, "first", 5, {CurrentProcess(), "/a/notes.zbd"});
  Store.Write(id, "second", 6, {CurrentProcess(), ""});
  EXPECT_EQ(NamesIn(Store.Folder()),
            (std::set<std::string>{Store.SnapshotPath(id).filename().string(), id + ".lock"}));
  EXPECT_EQ(ReadBytes(Store.SnapshotPath(id)), "second");
  TSnapshotInfo info;
  ASSERT_TRUE(TRecoveryStore::DecodeInfo(ReadBytes(Store.LockPath(id)), info));
  EXPECT_EQ(info.Owner, CurrentProcess());
  EXPECT_EQ(info.FileName, "");
  // The notes inside are the user's alone.
  struct stat st {};
  ASSERT_EQ(::stat(Store.Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  Store.Remove(id);
  EXPECT_TRUE(NamesIn(Store.Folder()).empty());
}

// A notebook with unsaved changes must not keep a second copy of itself between snapshots.
TEST_F(RecoveryStoreTest, TheWriterHoldsMemoryOnlyFromPreparingACopyUntilItIsWritten) {
  const std::string id = TRecoveryStore::NewId();
  TSnapshotWriter writer(Store, id);
  EXPECT_EQ(writer.TakeBuffer().Capacity, 0u);
  writer.Prepare(100000);
  writer.Wait();
  TSnapshotWriter::TBuffer buffer = writer.TakeBuffer();
  ASSERT_GE(buffer.Capacity, 100000u);
  std::memcpy(buffer.Data.get(), "copy", 4);
  buffer.Size = 4;
  writer.Write(std::move(buffer), {CurrentProcess(), ""});
  writer.Wait();
  EXPECT_EQ(ReadBytes(Store.SnapshotPath(id)), "copy");
  EXPECT_EQ(writer.TakeBuffer().Capacity, 0u);
  writer.Remove();
}

TEST_F(RecoveryStoreTest, OrphansAreTheSnapshotsOfDeadOwnersNewestFirst) {
  Leave("live", CurrentProcess(), "/a/mine.zbd", std::chrono::seconds(1));
  Leave("older", GoneOwner(), "/a/older.zbd", std::chrono::seconds(600));
  Leave("newer", GoneOwner(), "", std::chrono::seconds(60));
  Leave("lockonly", GoneOwner(), "/a/x.zbd", std::chrono::seconds(5));
  fs::remove(Store.SnapshotPath("lockonly"));
  // A write that a crash ended, and one still under way.
  WriteBytes((Store.Folder() / ".newer.zbd.123.tmp").string(), "half");
  TBinaryFile writing((Store.Folder() / "live.zbd").string(), bmWrite);
  WriteBytes(Store.LockPath("damaged").string(), "not a lock");

  std::vector<TOrphan> orphans = Store.Orphans();
  ASSERT_EQ(orphans.size(), 2u);
  EXPECT_EQ(orphans[0].Id, "newer");
  EXPECT_EQ(orphans[0].Info.FileName, "");
  EXPECT_EQ(orphans[1].Id, "older");
  EXPECT_EQ(orphans[1].Info.FileName, "/a/older.zbd");
  // The dead owner's lone lock and the crashed write's temporary file are cleared; the running
  // owner's files, the write under way and what is not ours to judge stay.
  std::set<std::string> expected = {"live.lock", "older.lock", "newer.lock", "damaged.lock"};
  for (const char* id : {"live", "older", "newer"})
    expected.insert(Store.SnapshotPath(id).filename().string());
  std::set<std::string> names = NamesIn(Store.Folder());
  std::erase_if(names, [](const std::string& name) { return name.starts_with(".live.zbd."); });
  EXPECT_EQ(names, expected);
  EXPECT_EQ(NamesIn(Store.Folder()).size(), expected.size() + 1) << "the write under way is gone";
}

TEST_F(RecoveryStoreTest, AnAdoptedOrphanBecomesTheNewOwnersOnce) {
  Leave("dead", GoneOwner(), "/a/notes.zbd", std::chrono::seconds(60), "content");
  WriteBytes((Store.Folder() / ".dead.zbd.77.tmp").string(), "half");
  const TOrphan orphan = Store.Orphans().at(0);

  ASSERT_TRUE(Store.Adopt(orphan, "mine", {CurrentProcess(), "/a/notes.zbd"}));
  const std::set<std::string> mine = {Store.SnapshotPath("mine").filename().string(), "mine.lock"};
  EXPECT_EQ(NamesIn(Store.Folder()), mine);
  EXPECT_EQ(ReadBytes(Store.SnapshotPath("mine")), "content");
  EXPECT_TRUE(Store.Orphans().empty());  // ours now, and we run
  // A second Zabo that saw the same orphan finds it gone.
  EXPECT_FALSE(Store.Adopt(orphan, "theirs", {CurrentProcess(), ""}));
  EXPECT_EQ(NamesIn(Store.Folder()), mine);
}

TEST_F(RecoveryStoreTest, SnapshotsPutAsideKeepTheTenMostRecentlyWritten) {
  // Written an hour apart; put aside in an order unlike their age.
  for (int i : {3, 11, 0, 7, 1, 9, 4, 10, 2, 8, 5, 6}) {
    const std::string id = "s" + std::to_string(i);
    Leave(id, GoneOwner(), "/a/" + id + ".zbd", std::chrono::hours(i + 1));
    Store.MoveAside(id);
  }
  std::set<std::string> expected;
  for (int i = 0; i < 10; ++i) expected.insert({"s" + std::to_string(i) + ".zbd", "s" + std::to_string(i) + ".lock"});
  EXPECT_EQ(NamesIn(Store.AsideFolder()), expected);
  EXPECT_EQ(NamesIn(Store.Folder()), (std::set<std::string>{"old"}));
  EXPECT_TRUE(Store.Orphans().empty());
}

// The copy in memory is the file Save writes, byte for byte, also for a name the file cuts short
// and texts with every byte value. A block too small gets what fits, nothing past its end, and
// the size it would need.
TEST(SnapshotBytesTest, TheCopyInMemoryIsTheSavedFile) {
  TTempDir dir;
  TNoListeners quiet;
  TAppDocument document;
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  auto group = std::make_unique<TZBDGroup>();
  group->SetName(std::string(300, 'G'));
  group->SetText("group\r\ntext");
  group->SetExpanded(true);
  group->SetTag(3);
  for (const std::string& text : {std::string(), every, std::string(70000, 'x')}) {
    auto page = std::make_unique<TZBDPage>();
    page->SetName("Strana");
    page->SetText(text);
    page->SetSelStart(static_cast<std::int32_t>(text.size()));
    group->Pages().Add(std::move(page));
  }
  document.Groups().Add(std::move(group));
  document.Groups().Add(std::make_unique<TZBDGroup>());
  document.SetActive(0, 2);
  document.SetFileName(dir.Path("saved.zbd"));
  document.SaveDocument();

  const std::string saved = ReadBytes(dir.Path("saved.zbd"));
  ASSERT_EQ(NativeDocumentSize(document), saved.size());
  for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{9}, std::size_t{300},
                               saved.size() - 1, saved.size(), saved.size() + 5}) {
    const std::size_t guard = 16;
    std::string block(capacity + guard, '#');
    EXPECT_EQ(WriteNativeDocumentTo(document, block.data(), capacity), saved.size()) << capacity;
    const std::size_t filled = std::min(capacity, saved.size());
    // A short copy is thrown away, but nothing may land past the block's end.
    EXPECT_EQ(block.substr(capacity), std::string(guard, '#')) << capacity;
    if (capacity >= saved.size()) {
      EXPECT_EQ(block.substr(0, filled), saved) << capacity;
    }
  }
}

// ---- The snapshot and its lock under crashes and failures ----

namespace {

// What an orphan offers: the text, and the file and stamp it is offered under.
struct TOffered {
  std::string Bytes, File;
  std::optional<TDiskStamp> Stamp;
  bool operator==(const TOffered&) const = default;
};

void PrintTo(const TOffered& offered, std::ostream* out) {
  *out << "{" << offered.Bytes << ", " << offered.File << "}";
}

class RecoveryPairTest : public RecoveryStoreTest {
 protected:
  const std::string Id = "pair";
  const TOffered First{"first text", "/a/first.zbd", TDiskStamp{"/a/first.zbd", 111, 11}};
  const TOffered Second{"second, longer text", "/a/second.zbd",
                        TDiskStamp{"/a/second.zbd", 222, 22}};

  // The owner is gone once the write ends, as a crashed Zabo is.
  void Write(const TOffered& offered) const {
    Store.Write(Id, offered.Bytes.data(), offered.Bytes.size(),
                {GoneOwner(), offered.File, offered.Stamp});
  }
  // What the next start would offer, and that nothing else is left in the folder.
  std::optional<TOffered> Offered() const {
    std::vector<TOrphan> orphans = Store.Orphans();
    std::set<std::string> expected;
    if (fs::exists(Store.AsideFolder())) expected.insert("old");
    std::optional<TOffered> offered;
    if (!orphans.empty()) {
      EXPECT_EQ(orphans.size(), 1u);
      EXPECT_EQ(orphans[0].Id, Id);
      offered = TOffered{ReadBytes(Store.SnapshotPath(Id)), orphans[0].Info.FileName,
                         orphans[0].Info.Stamp};
      expected.insert({Store.SnapshotPath(Id).filename().string(), Store.LockPath(Id).filename().string()});
    }
    EXPECT_EQ(NamesIn(Store.Folder()), expected);
    return offered;
  }
  void Clear() const {
    fs::remove_all(Store.Folder());
  }
};

// Fails the step `FailAt` (1-based) of the writes with ENOSPC, as a full disk would.
struct TFailAt {
  static inline long FailAt = 0, Seen = 0;
  static int Hook(TWriteStep) { return ++Seen == FailAt ? ENOSPC : 0; }
};

}  // namespace

// A crash at any step of a write leaves the pair from before it (none, the first time) or the
// new pair, never the new lock's file and stamp over the old text; nothing half done (a
// temporary file of the lock or the snapshot, an unpaired generation) outlives the next start's
// look.
TEST_F(RecoveryPairTest, AKillAtEveryStepLeavesOneWholePairOrNone) {
  struct TCase {
    const char* Name;
    std::optional<TOffered> Before;
    TOffered Written;
  } cases[] = {{"the first write", std::nullopt, First}, {"replacing a pair", First, Second}};
  for (const TCase& c : cases) {
    long step = 1;
    for (;; ++step) {
      SCOPED_TRACE(c.Name + (", killed at step " + std::to_string(step)));
      Clear();
      if (c.Before) Write(*c.Before);
      const bool killed = TStepRecorder::KilledAt(step, [&] { Write(c.Written); });
      const std::optional<TOffered> offered = Offered();
      if (!killed) {
        EXPECT_EQ(offered, c.Written);
        break;
      }
      EXPECT_TRUE(offered == c.Before || offered == c.Written)
          << ::testing::PrintToString(offered);
    }
    // Each of the two files took its steps: write, flush, rename, renamed.
    EXPECT_GT(step, 8) << c.Name;
  }
}

// A full disk failing any one step (the snapshot's alone, say) keeps the previous pair whole.
TEST_F(RecoveryPairTest, AFailureAtEveryStepKeepsThePreviousPair) {
  for (long step = 1;; ++step) {
    SCOPED_TRACE(step);
    Clear();
    Write(First);
    TFailAt::FailAt = step;
    TFailAt::Seen = 0;
    WriteStepHook = &TFailAt::Hook;
    bool failed = false;
    try {
      Write(Second);
    } catch (const EInOutError&) {
      failed = true;
    }
    WriteStepHook = nullptr;
    const std::optional<TOffered> offered = Offered();
    if (TFailAt::Seen < step) {  // the write ran out of steps before the failing one
      EXPECT_FALSE(failed);
      EXPECT_EQ(offered, Second);
      break;
    }
    // A failure once the lock is in place (its rename done) no longer matters.
    EXPECT_EQ(offered, failed ? First : Second);
  }
}

// Copies left by the earlier layout ("<id>.zbd" beside a lock naming no generation) are still
// offered, taken over and put aside.
TEST_F(RecoveryStoreTest, CopiesOfTheEarlierLayoutAreStillOffered) {
  fs::create_directories(Store.Folder());
  for (const char* id : {"taken", "declined"}) {
    WriteBytes(Store.LockPath(id).string(),
               TRecoveryStore::EncodeInfo({GoneOwner(), std::string("/a/") + id + ".zbd"}));
    WriteBytes((Store.Folder() / (std::string(id) + ".zbd")).string(), std::string("text of ") + id);
  }
  std::vector<TOrphan> orphans = Store.Orphans();
  ASSERT_EQ(orphans.size(), 2u);
  const TOrphan& taken = orphans[0].Id == "taken" ? orphans[0] : orphans[1];
  ASSERT_TRUE(Store.Adopt(taken, "mine", {CurrentProcess(), "/a/taken.zbd"}));
  EXPECT_EQ(ReadBytes(Store.SnapshotPath("mine")), "text of taken");
  Store.MoveAside("declined");
  EXPECT_EQ(ReadBytes((Store.AsideFolder() / "declined.zbd").string()), "text of declined");
  EXPECT_EQ(NamesIn(Store.Folder()),
            (std::set<std::string>{"old", "mine.lock", Store.SnapshotPath("mine").filename().string()}));
}

// A copy put aside is never replaced by a later one of the same id.
TEST_F(RecoveryStoreTest, ACopyPutAsideIsNeverReplaced) {
  for (const char* text : {"first", "second", "third"}) {
    Store.Write("same", text, std::strlen(text), {CurrentProcess(), ""});
    Store.MoveAside("same");
  }
  EXPECT_EQ(ReadBytes((Store.AsideFolder() / "same.zbd").string()), "first");
  EXPECT_EQ(ReadBytes((Store.AsideFolder() / "same-2.zbd").string()), "second");
  EXPECT_EQ(ReadBytes((Store.AsideFolder() / "same-3.zbd").string()), "third");
  EXPECT_TRUE(fs::exists(Store.AsideFolder() / "same-3.lock"));
}

// ---- The writer's thread ----

namespace {

// Holds every writer's step until released, so that jobs queue up behind it.
struct THeldSteps {
  static inline std::atomic<bool> Released{false};
  static int Hook(TWriteStep) {
    while (!Released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  }
};

}  // namespace

// Memory made ready after its copy was taken without it (the copy came first) is not kept.
TEST_F(RecoveryStoreTest, MemoryMadeReadyTooLateIsNotKept) {
  const std::string id = TRecoveryStore::NewId();
  TSnapshotWriter writer(Store, id);
  THeldSteps::Released = false;
  WriteStepHook = &THeldSteps::Hook;
  TSnapshotWriter::TBuffer first;
  first.Reserve(5);
  std::memcpy(first.Data.get(), "first", first.Size = 5);
  writer.Write(std::move(first), {CurrentProcess(), ""});
  writer.Prepare(1 << 20);  // waits behind the write
  TSnapshotWriter::TBuffer copy = writer.TakeBuffer();
  EXPECT_EQ(copy.Capacity, 0u);
  copy.Reserve(4);
  std::memcpy(copy.Data.get(), "copy", copy.Size = 4);
  writer.Write(std::move(copy), {CurrentProcess(), ""});
  THeldSteps::Released = true;
  writer.Wait();
  WriteStepHook = nullptr;
  EXPECT_EQ(writer.Prepared(), 0u);
  EXPECT_EQ(ReadBytes(Store.SnapshotPath(id)), "copy");
  writer.Remove();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZABO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZABO_SANITIZED 1
#endif
#endif

// Memory the system refuses is a failed snapshot, not the end of the program; the next copy
// is written as usual.
TEST_F(RecoveryStoreTest, MemoryRefusedOnTheWritersThreadIsAFailedSnapshot) {
#ifdef ZABO_SANITIZED
  GTEST_SKIP() << "a sanitizer ends the program on an impossible allocation instead of throwing";
#endif
  const std::string id = TRecoveryStore::NewId();
  TSnapshotWriter writer(Store, id);
  writer.Prepare(std::numeric_limits<std::size_t>::max() / 2);
  writer.Wait();
  EXPECT_TRUE(writer.TakeFailure());
  EXPECT_EQ(writer.Prepared(), 0u);
  TSnapshotWriter::TBuffer copy = writer.TakeBuffer();
  copy.Reserve(4);
  std::memcpy(copy.Data.get(), "copy", copy.Size = 4);
  writer.Write(std::move(copy), {CurrentProcess(), ""});
  writer.Wait();
  EXPECT_FALSE(writer.TakeFailure());
  EXPECT_EQ(ReadBytes(Store.SnapshotPath(id)), "copy");
  writer.Remove();
}
