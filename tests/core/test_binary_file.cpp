#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "core/AppDocument.h"
#include "core/BinaryFile.h"
#include "support/FullDisk.h"
#include "support/TempFiles.h"
#include "support/Unprivileged.h"
#include "support/WriteSteps.h"

namespace {

// Runs `action` and returns the text and code of the input/output error it raises.
template <class Action>
std::pair<std::string, int> InOutFailure(Action action) {
  try {
    action();
  } catch (const EInOutError& e) {
    return {e.what(), e.ErrorCode};
  }
  return {"no error", 0};
}

TEST(BinaryFile, PrimitivesAreLittleEndianAndRoundTrip) {
  TTempDir dir;
  const std::string path = dir.Path("p.bin");
  {
    TBinaryFile out(path, bmWrite);
    out.WriteByte(0xAB);
    out.WriteInteger(65536);
    out.WriteInteger(-1);
    out.WriteInteger(INT32_MIN);
    out.WriteString("xyz");
    out.WriteString("");
    out.Commit();
  }
  EXPECT_EQ(ReadBytes(path), Byte(0xAB) + Le32(65536) + Le32(-1) + Le32(INT32_MIN) + "xyz");

  TBinaryFile in(path, bmRead);
  EXPECT_EQ(in.Remaining(), 16);
  EXPECT_EQ(in.ReadByte(), 0xAB);
  EXPECT_EQ(in.ReadInteger(), 65536);
  EXPECT_EQ(in.ReadInteger(), -1);
  EXPECT_EQ(in.ReadInteger(), INT32_MIN);
  EXPECT_EQ(in.ReadString(0), "");
  EXPECT_EQ(in.ReadString(3), "xyz");
  EXPECT_EQ(in.Remaining(), 0);
}

// Runs of every size across the buffer's edges, small and much larger than the buffer, and past
// the points where a writer hands what it has written to the disk ahead of the commit.
TEST(BinaryFile, MixedRunsAcrossBufferEdgesRoundTrip) {
  TTempDir dir;
  const std::string path = dir.Path("runs.bin");
  std::mt19937 random(3);
  std::vector<std::string> runs;
  for (std::size_t size :
       {1u, 7u, 65535u, 65536u, 65537u, 3u, 200000u, 0u, 131072u, 5u, 9000000u, 8388608u}) {
    std::string run(size, '\0');
    for (char& c : run) c = static_cast<char>(random());
    runs.push_back(run);
  }
  {
    TBinaryFile out(path, bmWrite);
    for (const std::string& run : runs) {
      out.WriteInteger(static_cast<std::int32_t>(run.size()));
      out.WriteString(run);
      out.WriteByte(0x5A);
    }
    out.Commit();
  }
  TBinaryFile in(path, bmRead);
  for (const std::string& run : runs) {
    ASSERT_EQ(in.ReadInteger(), static_cast<std::int32_t>(run.size()));
    ASSERT_EQ(in.ReadString(static_cast<std::int32_t>(run.size())), run);
    ASSERT_EQ(in.ReadByte(), 0x5A);
  }
  EXPECT_EQ(InOutFailure([&] { in.ReadByte(); }).first, "Read beyond end of file");
}

TEST(BinaryFile, ReadsPastTheEndFail) {
  TTempDir dir;
  const std::string path = dir.Path("short.bin");
  WriteBytes(path, "abc");
  struct Case {
    const char* what;
    std::function<void(TBinaryFile&)> read;
  };
  const Case cases[] = {
      {"integer from 3 bytes", [](TBinaryFile& f) { f.ReadInteger(); }},
      {"string longer than the file", [](TBinaryFile& f) { f.ReadString(4); }},
      {"enormous string", [](TBinaryFile& f) { f.ReadString(INT32_MAX); }},
      {"byte after the end", [](TBinaryFile& f) { f.ReadString(3), f.ReadByte(); }},
  };
  for (const Case& c : cases) {
    TBinaryFile file(path, bmRead);
    auto failure = InOutFailure([&] { c.read(file); });
    EXPECT_EQ(failure.first, "Read beyond end of file") << c.what;
    EXPECT_EQ(failure.second, 100) << c.what;
  }
  // A refused string read takes nothing, so what is there can still be read.
  TBinaryFile file(path, bmRead);
  EXPECT_THROW(file.ReadString(10), EInOutError);
  EXPECT_EQ(file.ReadString(3), "abc");
}

TEST(BinaryFile, OpenFailuresCarryTheLibraryTexts) {
  TTempDir dir;
  WriteBytes(dir.Path("plain"), "x");
  std::filesystem::create_directory(dir.Path("folder"));
  WriteBytes(dir.Path("folder/inside"), "x");
  const std::string longName = dir.Path(std::string(300, 'n'));
  struct Case {
    std::string path;
    TBinaryMode mode;
    const char* message;
    int code;
  };
  const Case cases[] = {
      {dir.Path("missing.zbd"), bmRead, "File not found", 2},
      {dir.Path("no-folder/x.zbd"), bmWrite, "File not found", 2},
      {dir.Path("plain/x.zbd"), bmRead, "File not found", 2},
      {dir.Path("folder"), bmRead, "Invalid filename", 123},
      {dir.Path("folder"), bmWrite, "Invalid filename", 123},
      {longName, bmRead, "Invalid filename", 123},
      {longName, bmWrite, "Invalid filename", 123},
  };
  for (const Case& c : cases) {
    auto failure = InOutFailure([&] { TBinaryFile file(c.path, c.mode); });
    EXPECT_EQ(failure.first, c.message) << c.path;
    EXPECT_EQ(failure.second, c.code) << c.path;
  }
}

TEST(BinaryFile, TooManyOpenFiles) {
  TTempDir dir;
  WriteBytes(dir.Path("f"), "x");
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  std::vector<int> held;
  rlimit lowered = saved;
  lowered.rlim_cur = 64;
  ::setrlimit(RLIMIT_NOFILE, &lowered);
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
  auto failure = InOutFailure([&] { TBinaryFile file(dir.Path("f"), bmRead); });
  for (int fd : held) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(failure.first, "Too many open files");
  EXPECT_EQ(failure.second, 4);
}

TEST(BinaryFile, SystemErrorCodesMapToTheLibraryTexts) {
  struct Case {
    int error;
    const char* message;
    int code;
  };
  const Case cases[] = {
      {ENOENT, "File not found", 2},
      {EACCES, "File access denied", 5},
      {EPERM, "File access denied", 5},
      {EROFS, "File access denied", 5},
      {EMFILE, "Too many open files", 4},
      {ENFILE, "Too many open files", 4},
      {ENAMETOOLONG, "Invalid filename", 123},
      {EISDIR, "Invalid filename", 123},
      {ENOSPC, "Disk full", 112},
      {EDQUOT, "Disk full", 112},
      {EIO, "I/O error 5", EIO},
      {ENXIO, "I/O error 6", ENXIO},
  };
  for (const Case& c : cases) {
    EInOutError e = InOutErrorFromErrno(c.error);
    EXPECT_STREQ(e.what(), c.message) << c.error;
    EXPECT_EQ(e.ErrorCode, c.code) << c.error;
  }
}

// ---- Saving replaces the file only when every byte is written ----

class AtomicSave : public ::testing::Test {
 protected:
  void SetUp() override {
    Target = Dir.Path("notes.zbd");
    WriteBytes(Target, "old content");
    ::chmod(Target.c_str(), 0640);
  }
  TTempDir Dir;
  std::string Target;
};

TEST_F(AtomicSave, CommitReplacesTheFileAndKeepsItsPermissions) {
  {
    TBinaryFile out(Target, bmWrite);
    out.WriteString("new");
    EXPECT_EQ(ReadBytes(Target), "old content");  // untouched until the commit
    out.Commit();
  }
  EXPECT_EQ(ReadBytes(Target), "new");
  struct stat st {};
  ASSERT_EQ(::stat(Target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Dir.Names(), std::set<std::string>{"notes.zbd"});
}

TEST_F(AtomicSave, WriterGivenUpLeavesTheOldFileAndNoTemporaryFile) {
  {
    TBinaryFile out(Target, bmWrite);
    out.WriteString(std::string(300000, 'x'));
  }
  EXPECT_EQ(ReadBytes(Target), "old content");
  EXPECT_EQ(Dir.Names(), std::set<std::string>{"notes.zbd"});
}

TEST_F(AtomicSave, SavingThroughALinkReplacesTheLinkedFile) {
  const std::string link = Dir.Path("link.zbd");
  std::filesystem::create_symlink(Target, link);
  {
    TBinaryFile out(link, bmWrite);
    out.WriteString("via link");
    out.Commit();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(Target), "via link");
}

TEST_F(AtomicSave, WriteProtectedFileIsRefusedAndKept) {
  ::chmod(Target.c_str(), 0444);
  ::chmod(Dir.Root().c_str(), 0777);
  auto failure = InOutFailure([&] {
    TUnprivileged unprivileged;
    TBinaryFile out(Target, bmWrite);
    out.WriteString("new");
    out.Commit();
  });
  EXPECT_EQ(failure.first, "File access denied");
  EXPECT_EQ(failure.second, 5);
  EXPECT_EQ(ReadBytes(Target), "old content");
  EXPECT_EQ(Dir.Names(), std::set<std::string>{"notes.zbd"});
}

// A full disk in the middle of a save, in every format: the message of that format, the old
// file intact, nothing left beside it.
TEST_F(AtomicSave, FullDiskDuringASaveKeepsTheOldFile) {
  struct Case {
    const char* name;
    std::string message;
  };
  const Case cases[] = {{"notes.zbd", "Disk full"},
                        {"notes.cvd", "Disk full"},
                        {"notes.txt", "Cannot create file " + Dir.Path("notes.txt")}};
  TAppDocument document;
  document.NewDocument();
  for (std::int32_t g = 0; g < document.Groups().Count(); ++g)
    document.Groups().Items(g)->SetText(std::string(100000, 'x'));
  for (const Case& c : cases) {
    const std::string path = Dir.Path(c.name);
    WriteBytes(path, "old content");
    document.SetFileName(path);
    std::string message = "no error";
    {
      TFileSizeLimit limit(150000);
      try {
        document.SaveDocument();
      } catch (const std::exception& e) {
        message = e.what();
      }
    }
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(ReadBytes(path), "old content") << c.name;
  }
  EXPECT_EQ(Dir.Names(), (std::set<std::string>{"notes.zbd", "notes.cvd", "notes.txt"}));
}

// A step that fails, wherever it comes: its message, the old file intact, nothing beside it. After
// the rename the file is saved, and a failure there changes nothing.
TEST_F(AtomicSave, AFailingStepKeepsTheOldFileAndLeavesNothingBeside) {
  struct Case {
    TWriteStep step;
    int error;
    const char* message;  // nullptr: saved
  };
  const Case cases[] = {{TWriteStep::Write, ENOSPC, "Disk full"},
                        {TWriteStep::Sync, EIO, "I/O error 5"},
                        {TWriteStep::Rename, EACCES, "File access denied"},
                        {TWriteStep::Renamed, EIO, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    WriteBytes(Target, "old content");
    auto failure = InOutFailure([&] {
      TFailingStep failing(c.step, c.error);
      TBinaryFile out(Target, bmWrite);
      out.WriteString(std::string(200000, 'n'));
      out.Commit();
    });
    EXPECT_EQ(failure.first, c.message ? c.message : "no error");
    EXPECT_TRUE(ReadBytes(Target) == (c.message ? "old content" : std::string(200000, 'n')));
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"notes.zbd"});
  }
}

// A crashed save leaves its temporary file unlocked; the next save of the same file removes it,
// and only it: not the file of a save still in progress, nor anything named otherwise.
TEST_F(AtomicSave, TheNextSaveRemovesWhatACrashedSaveLeftAndNothingElse) {
  const std::set<std::string> stale = {".notes.zbd.1.tmp", ".notes.zbd.123456.tmp"};
  std::set<std::string> others = {
      ".notes.zbd.tmp",      ".notes.zbd.12a.tmp", ".notes.zbd.1.tmp.bak",
      "notes.zbd.1.tmp",     ".other.zbd.12.tmp",  ".notes.zb.12.tmp",
      ".notes.zbd.x.12.tmp", ".notes.zbd..tmp",    ".notes.zbd.12.TMP"};
  for (const std::string& name : stale) WriteBytes(Dir.Path(name), "half a save");
  for (const std::string& name : others) WriteBytes(Dir.Path(name), "someone's");
  // Named like one, but no file a save makes.
  ::mkfifo(Dir.Path(".notes.zbd.77.tmp").c_str(), 0600);
  others.insert(".notes.zbd.77.tmp");
  TBinaryFile inProgress(Target, bmWrite);
  inProgress.WriteString("slow save");
  std::set<std::string> expected = others;
  expected.insert("notes.zbd");
  std::set<std::string> withInProgress = Dir.Names();
  for (const std::string& name : stale) withInProgress.erase(name);

  {
    TBinaryFile out(Target, bmWrite);
    out.WriteString("quick save");
    out.Commit();
  }
  EXPECT_EQ(ReadBytes(Target), "quick save");
  EXPECT_EQ(Dir.Names(), withInProgress);  // the slow save's file is still there
  inProgress.Commit();
  EXPECT_EQ(ReadBytes(Target), "slow save");
  EXPECT_EQ(Dir.Names(), expected);
}

// A file system that really fills up, where one can be made: every format fails with its
// message and leaves the old file whole and nothing beside it.
TEST(RealFullDisk, ASaveThatDoesNotFitKeepsTheOldFile) {
  TFullDisk disk(256 * 1024);
  if (!disk.Available()) GTEST_SKIP() << TFullDisk::Why();
  struct Case {
    const char* name;
    std::string message;
  };
  const Case cases[] = {{"notes.zbd", "Disk full"},
                        {"notes.cvd", "Disk full"},
                        {"notes.txt", "Cannot create file " + disk.Path("notes.txt")}};
  TAppDocument document;
  document.NewDocument();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = disk.Path(c.name);
    const std::string old(60000, 'o');
    WriteBytes(path, old);
    ASSERT_TRUE(ReadBytes(path) == old);
    document.Groups().Items(0)->SetText(std::string(300000, 'x'));  // more than the disk holds
    document.SetFileName(path);
    std::string message = "no error";
    try {
      document.SaveDocument();
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(ReadBytes(path) == old);
    // Small enough, the same save fits.
    document.Groups().Items(0)->SetText("x");
    EXPECT_NO_THROW(document.SaveDocument());
  }
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(disk.Folder()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"notes.zbd", "notes.cvd", "notes.txt"}));
}

}  // namespace
