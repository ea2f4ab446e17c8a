/*
 * Tests TRegistry, which holds registry keys and values in memory and stores them in a text hive
 * shaped like a registry export, with a ".lock" file beside it. Reads come from the loaded view.
 * Flush and TryFlush merge pending changes with what other writers saved, then replace the file,
 * so several objects or processes on one hive keep each other's changes. Cases cover value
 * encodings, hand-written syntax, case-insensitive names, key operations and damaged files copied
 * aside. They also cover writes that fail or are killed part way, which must leave the old file
 * whole.
 */
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "SettingsTestSupport.h"
#include "platform/Registry.h"
#include "support/WriteSteps.h"

namespace {

const std::string MainForm = "Software\\Vantorel\\Zabo\\1.90\\MainForm";

class RegistryTest : public TSettingsTest {
 protected:
  // Names of the entries in the config folder, used to show that no temporary file is left beside
  // the hive and its lock.
  std::set<std::string> ConfigNames() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Dir.Path("config")))
      names.insert(e.path().filename());
    return names;
  }
};

TEST_F(RegistryTest, FolderComesFromTheEnvironmentInOrder) {
  // At first the file is registry.reg in the test's config folder. With ZABO_CONFIG_HOME unset the
  // folder is taken under XDG_CONFIG_HOME, and without that under .config in the home folder.
  EXPECT_EQ(TRegistry::DefaultFilePath(), Dir.Path("config/registry.reg"));
  Env.Set("ZABO_CONFIG_HOME", std::nullopt);
  Env.Set("XDG_CONFIG_HOME", Dir.Path("xdg"));
  EXPECT_EQ(TRegistry::ConfigFolder(), Dir.Path("xdg/zabo"));
  Env.Set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(TRegistry::ConfigFolder(), Dir.Path("home/.config/zabo"));
}

TEST_F(RegistryTest, EveryKindOfValueSurvivesTheFile) {
  std::string longBinary;
  // i*7 wraps through the whole byte range, so the value holds control bytes and bytes above 127.
  for (int i = 0; i < 100; ++i) longBinary += static_cast<char>(i * 7);
  // Covers quote and backslash escapes, bytes that are not UTF-8, the unnamed value (empty name),
  // a DWORD with its top bit set, empty binary, and the raw type number 11.
  const std::vector<std::pair<std::string, TRegValue>> values = {
      {"Plain", TRegValue::String("TODO")},
      {"Escapes", TRegValue::String("C:\\dir\\\"quoted\" \\")},
      {"Czech", TRegValue::String("Žluťoučký kůň")},
      {"Lines", TRegValue::String("one\r\ntwo\ttab")},
      {"NotUtf8", TRegValue::String(std::string("\x9E\xE1", 2))},
      {"Empty", TRegValue::String("")},
      {"", TRegValue::String("default value")},
      {"Small", TRegValue::DWord(100)},
      {"Negative", TRegValue::DWord(0xFFFFFFF3u)},
      {"Bool", TRegValue::Binary(std::string("\x04\0\0\0\x01", 5))},
      {"Long", TRegValue::Binary(longBinary)},
      {"NoBytes", TRegValue::Binary("")},
      {"Odd", TRegValue{11, std::string("\1\2\3\4\5\6\7\x08", 8)}},
  };
  {
    TRegistry reg(HivePath());
    for (const auto& [name, value] : values) reg.WriteValue(MainForm, name, value);
    // Flush writes the file so that the second registry parses it fresh.
    reg.Flush();
  }
  TRegistry again(HivePath());
  EXPECT_FALSE(again.Damaged());
  for (const auto& [name, value] : values) {
    auto read = again.ReadValue(MainForm, name);
    ASSERT_TRUE(read) << name;
    EXPECT_EQ(*read, value) << name;
  }
}

TEST_F(RegistryTest, FileReadsLikeAnExport) {
  {
    TRegistry reg(HivePath());
    reg.WriteValue(MainForm, "UndoLimit", TRegValue::DWord(100));
    reg.WriteValue(MainForm, "StartupFile", TRegValue::String("C:\\a \"b\".zbd"));
    reg.WriteValue(MainForm, "LowIcons", TRegValue::Binary(std::string("\x04\0\0\0\x01", 5)));
    reg.WriteValue(MainForm, "", TRegValue::String("x"));
    reg.Flush();
  }
  std::string text = ReadBytes(HivePath());
  // rfind at position 0 checks that the text begins with the export header and a blank line.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n", 0), 0u) << text;
  // Parent keys appear as their own section lines, and backslashes and quotes in strings are
  // escaped. DWORDs are eight hex digits, binary is comma-separated hex, and the unnamed value is
  // written as @.
  for (const char* line :
       {"[HKEY_CURRENT_USER\\Software]\n", "[HKEY_CURRENT_USER\\Software\\Vantorel\\Zabo\\1.90]\n",
        "[HKEY_CURRENT_USER\\Software\\Vantorel\\Zabo\\1.90\\MainForm]\n",
        "\"UndoLimit\"=dword:00000064\n", "\"StartupFile\"=\"C:\\\\a \\\"b\\\".zbd\"\n",
        "\"LowIcons\"=hex:04,00,00,00,01\n", "@=\"x\"\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
}

TEST_F(RegistryTest, HandWrittenSyntaxIsUnderstood) {
  // Covers a UTF-8 byte order mark, CRLF endings, a comment and a lower-case root name. It also
  // covers a hex value continued by a trailing backslash, a value removed by =-, a DWORD of fewer
  // than eight digits, and a [-key] line removing a key made earlier in the file.
  WriteText(HivePath(),
            "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
            "; a comment\r\n"
            "[HKEY_CURRENT_USER\\Software\\Gone]\r\n"
            "\"x\"=dword:1\r\n"
            "[hkey_current_user\\Software\\Test]\r\n"
            "\"Wrapped\"=hex:01,02,\\\r\n  03,04\r\n"
            "\"Dropped\"=\"x\"\r\n"
            "\"Dropped\"=-\r\n"
            "\"Short\"=dword:A\r\n"
            "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n");
  TRegistry reg(HivePath());
  EXPECT_FALSE(reg.Damaged());
  EXPECT_EQ(reg.ReadValue("Software\\Test", "Wrapped"), TRegValue::Binary("\1\2\3\4"));
  // dword:A is read as hex, giving 10.
  EXPECT_EQ(reg.ReadValue("Software\\Test", "Short"), TRegValue::DWord(10));
  EXPECT_FALSE(reg.ReadValue("Software\\Test", "Dropped"));
  EXPECT_FALSE(reg.KeyExists("Software\\Gone"));
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  TRegistry reg(HivePath());
  reg.WriteValue("Software\\Vantorel\\Zabo", "UndoLimit", TRegValue::DWord(1));
  reg.WriteValue("SOFTWARE\\vantorel\\ZABO", "undolimit", TRegValue::DWord(2));
  // Listing keeps the first spelling of each key and value name. The later write under other case
  // still replaces the value, giving 2.
  EXPECT_EQ(reg.SubkeyNames("software"), std::vector<std::string>{"Vantorel"});
  EXPECT_EQ(reg.ValueNames("software\\VANTOREL\\zabo"), std::vector<std::string>{"UndoLimit"});
  EXPECT_EQ(reg.ReadValue("Software\\Vantorel\\Zabo", "UNDOLIMIT"), TRegValue::DWord(2));
}

TEST_F(RegistryTest, KeysOpenCreateEnumerateAndDelete) {
  TRegistry reg(HivePath());
  // OpenKey with false does not create the key. With true it creates the whole path, A included.
  EXPECT_FALSE(reg.OpenKey("Software\\A", false));
  EXPECT_FALSE(reg.KeyExists("Software\\A"));
  EXPECT_TRUE(reg.OpenKey("Software\\A\\B", true));
  reg.WriteValue("Software\\A\\C", "v", TRegValue::String("1"));
  reg.WriteValue("Software\\A", "w", TRegValue::String("2"));
  EXPECT_EQ(reg.SubkeyNames("Software\\A"), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(reg.ValueNames("Software\\A"), std::vector<std::string>{"w"});

  EXPECT_TRUE(reg.DeleteValue("Software\\A", "w"));
  // A second delete returns false, so the result tells whether anything was removed.
  EXPECT_FALSE(reg.DeleteValue("Software\\A", "w"));
  // Deleting a key takes its subkeys with it but leaves the parent.
  EXPECT_TRUE(reg.DeleteKey("Software\\A"));
  EXPECT_FALSE(reg.DeleteKey("Software\\A"));
  EXPECT_FALSE(reg.KeyExists("Software\\A\\C"));
  EXPECT_TRUE(reg.KeyExists("Software"));
}

TEST_F(RegistryTest, CopyKeyTakesTheWholeTreeAndLeavesTheSource) {
  TRegistry reg(HivePath());
  reg.WriteValue("Software\\Old", "a", TRegValue::DWord(1));
  reg.WriteValue("Software\\Old\\Sub\\Deeper", "b", TRegValue::Binary("xyz"));
  reg.WriteValue("Software\\New", "a", TRegValue::DWord(9));
  reg.WriteValue("Software\\New", "kept", TRegValue::String("k"));
  // Copying onto an existing key overwrites values of the same name and keeps the others.
  ASSERT_TRUE(reg.CopyKey("Software\\Old", "Software\\New"));
  // The copy takes the tree as it was before copying, so Copy holds Sub but not another Copy.
  ASSERT_TRUE(reg.CopyKey("Software\\Old", "Software\\Old\\Sub\\Copy"));  // into itself
  reg.Flush();

  TRegistry again(HivePath());
  EXPECT_EQ(again.ReadValue("Software\\New", "a"), TRegValue::DWord(1));
  EXPECT_EQ(again.ReadValue("Software\\New", "kept"), TRegValue::String("k"));
  EXPECT_EQ(again.ReadValue("Software\\New\\Sub\\Deeper", "b"), TRegValue::Binary("xyz"));
  EXPECT_EQ(again.ReadValue("Software\\Old\\Sub\\Deeper", "b"), TRegValue::Binary("xyz"));
  EXPECT_EQ(again.ReadValue("Software\\Old\\Sub\\Copy\\Sub\\Deeper", "b"),
            TRegValue::Binary("xyz"));
  EXPECT_FALSE(again.KeyExists("Software\\Old\\Sub\\Copy\\Sub\\Copy"));
  EXPECT_FALSE(again.CopyKey("Software\\Missing", "Software\\Elsewhere"));
}

TEST_F(RegistryTest, TwoWritersKeepEachOthersChanges) {
  TRegistry seed(HivePath());
  seed.WriteValue(MainForm, "Shared", TRegValue::DWord(1));
  seed.WriteValue(MainForm, "ToDelete", TRegValue::DWord(1));
  seed.WriteValue("Software\\Doomed\\Sub", "x", TRegValue::DWord(1));
  seed.Flush();

  // Both load the seeded file before either writes, so each flush must merge with what is on disk
  // rather than write its own view whole.
  TRegistry a(HivePath()), b(HivePath());
  a.WriteValue(MainForm, "FromA", TRegValue::String("a"));
  a.DeleteValue(MainForm, "ToDelete");
  b.WriteValue(MainForm, "FromB", TRegValue::String("b"));
  b.WriteValue(MainForm, "Shared", TRegValue::DWord(2));
  b.DeleteKey("Software\\Doomed");
  b.Flush();
  a.Flush();  // a still holds the old view of everything b changed

  // Both a itself after its flush and a fresh reader must show the merged result. It holds a's
  // changes plus b's changes to values and keys that a did not touch.
  for (TRegistry* view : {&a, new TRegistry(HivePath())}) {
    EXPECT_EQ(view->ReadValue(MainForm, "FromA"), TRegValue::String("a"));
    EXPECT_EQ(view->ReadValue(MainForm, "FromB"), TRegValue::String("b"));
    EXPECT_EQ(view->ReadValue(MainForm, "Shared"), TRegValue::DWord(2));
    EXPECT_FALSE(view->ReadValue(MainForm, "ToDelete"));
    EXPECT_FALSE(view->KeyExists("Software\\Doomed"));
    if (view != &a) delete view;
  }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  const int perProcess = 40;
  // Parent and child write the same hive at once, each flushing after every value, so their
  // flushes compete for the lock.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  const char* who = child == 0 ? "Child" : "Parent";
  {
    TRegistry reg(HivePath());
    for (int i = 0; i < perProcess; ++i) {
      reg.WriteValue(MainForm, who + std::to_string(i), TRegValue::DWord(i));
      // A failed TryFlush in the child is reported as exit status 2; the parent expects 0.
      if (!reg.TryFlush() && child == 0) ::_exit(2);
    }
  }
  // _exit skips the test framework's exit handling in the child, so only the parent reports
  // results.
  if (child == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  TRegistry reg(HivePath());
  EXPECT_FALSE(reg.Damaged());
  // 80 names in all, 40 from each process.
  EXPECT_EQ(reg.ValueNames(MainForm).size(), 2u * perProcess);
  EXPECT_EQ(reg.ReadValue(MainForm, "Child39"), TRegValue::DWord(39));
}

TEST_F(RegistryTest, DamagedFileIsKeptAsideAndItsReadablePartUsed) {
  const std::string damaged =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Software\\Good]\n"
      "\"Before\"=dword:00000001\n"
      "\"Broken\"=dword:xyz\n"
      "garbage line\n"
      "\"After\"=\"still here\"\n";
  WriteText(HivePath(), damaged);

  TRegistry reg(HivePath());
  EXPECT_TRUE(reg.Damaged());
  EXPECT_EQ(reg.ReadValue("Software\\Good", "Before"), TRegValue::DWord(1));
  EXPECT_EQ(reg.ReadValue("Software\\Good", "After"), TRegValue::String("still here"));
  auto notice = reg.TakeDamageNotice();
  ASSERT_TRUE(notice);
  EXPECT_NE(notice->find("řádek 5"), std::string::npos) << *notice;
  EXPECT_NE(notice->find(HivePath() + ".damaged"), std::string::npos) << *notice;
  EXPECT_FALSE(reg.TakeDamageNotice());  // told once
  // The copy set aside is byte for byte the damaged file.
  EXPECT_EQ(ReadBytes(HivePath() + ".damaged"), damaged);

  // The next flush writes a whole, readable file from the parts that were read.
  reg.WriteValue("Software\\Good", "New", TRegValue::DWord(2));
  reg.Flush();
  TRegistry repaired(HivePath());
  EXPECT_FALSE(repaired.Damaged());
  EXPECT_EQ(repaired.ReadValue("Software\\Good", "After"), TRegValue::String("still here"));

  // Another damage later never overwrites the first copy.
  WriteText(HivePath(), "not a registry at all\n");
  TRegistry second(HivePath());
  EXPECT_TRUE(second.Damaged());
  EXPECT_EQ(ReadBytes(HivePath() + ".damaged"), damaged);
  // Later copies are numbered from 2.
  EXPECT_EQ(ReadBytes(HivePath() + ".damaged-2"), "not a registry at all\n");
}

// Every key line repeats its whole path, so a short file naming one very deep key would be
// written back the square of its depth long: such a key is damage, the rest of the file is read.
TEST_F(RegistryTest, KeyDeeperThanTheRegistryAllowsIsDamage) {
  auto path = [](std::size_t depth) {
    std::string key = "HKEY_CURRENT_USER";
    for (std::size_t i = 0; i < depth; ++i) key += "\\k";
    return key;
  };
  WriteText(HivePath(), "Windows Registry Editor Version 5.00\n\n"
                        "[" + path(MaxRegKeyDepth) + "]\n\"Deepest\"=dword:00000001\n"
                        "[" + path(MaxRegKeyDepth + 1) + "]\n\"Deeper\"=dword:00000002\n"
                        "[HKEY_CURRENT_USER\\Software\\Good]\n\"After\"=dword:00000003\n");
  TRegistry reg(HivePath());
  EXPECT_TRUE(reg.Damaged());
  EXPECT_NE(reg.TakeDamageNotice()->find("řádek 5"), std::string::npos);
  // substr(18) drops HKEY_CURRENT_USER, 17 characters, and the backslash after it.
  EXPECT_EQ(reg.ReadValue(path(MaxRegKeyDepth).substr(18), "Deepest"), TRegValue::DWord(1));
  // The too-deep key is not kept, while the section after it is read normally.
  EXPECT_FALSE(reg.KeyExists(path(MaxRegKeyDepth + 1).substr(18)));
  EXPECT_EQ(reg.ReadValue("Software\\Good", "After"), TRegValue::DWord(3));
}

TEST_F(RegistryTest, DamagedFileThatCannotBeKeptAsideIsNeverOverwritten) {
  const std::string damaged = "garbage\n";
  WriteText(HivePath(), damaged);
  // Names for the copy are all taken by folders, so the copy cannot be made.
  std::filesystem::create_directory(HivePath() + ".damaged");
  // Folders take .damaged and every .damaged-N from 2 to MaxDamagedCopies, leaving no name for the
  // copy.
  for (int i = 2; i <= TRegistry::MaxDamagedCopies; ++i)
    std::filesystem::create_directory(HivePath() + ".damaged-" + std::to_string(i));
  TRegistry reg(HivePath());
  ASSERT_TRUE(reg.Damaged());
  EXPECT_NE(reg.TakeDamageNotice()->find("nepřepíše"), std::string::npos);
  reg.WriteValue("Software", "x", TRegValue::DWord(1));
  // With no copy set aside, flushing throws rather than overwrite the damaged file, and the change
  // stays pending.
  EXPECT_THROW(reg.Flush(), ERegistryError);
  EXPECT_EQ(ReadBytes(HivePath()), damaged);
  EXPECT_TRUE(reg.HasPendingChanges());
}

TEST_F(RegistryTest, FullDiskLeavesTheOldFileWhole) {
  TRegistry reg(HivePath());
  reg.WriteValue(MainForm, "Old", TRegValue::DWord(1));
  reg.Flush();
  const std::string before = ReadBytes(HivePath());

  reg.WriteValue(MainForm, "Big", TRegValue::Binary(std::string(20000, 'x')));
  {
    // Within this scope the file size is limited, so the new, larger hive cannot be written in
    // full.
    TFileSizeLimit limit(before.size() + 100);
    EXPECT_THROW(reg.Flush(), ERegistryError);
  }
  // The old hive stays byte for byte, and the failed write leaves no temporary file.
  EXPECT_EQ(ReadBytes(HivePath()), before);
  EXPECT_EQ(ConfigNames(),
            (std::set<std::string>{"registry.reg", "registry.reg.lock"}));  // no temporary file
}

// Root ignores permission bits, so each case makes writing fail in a way that holds for root.
TEST_F(RegistryTest, UnwritableConfigFolderFailsCleanly) {
  struct TCase {
    const char* What;
    std::function<std::string(const TTempDir&)> Prepare;  // gives the hive path
  };
  const std::vector<TCase> cases = {
      {"folder is a file",
       [](const TTempDir& d) {
         WriteText(d.Path("plainfile"), "x");
         return d.Path("plainfile/registry.reg");
       }},
      {"folder lies under a file",
       [](const TTempDir& d) {
         WriteText(d.Path("plainfile2"), "x");
         return d.Path("plainfile2/sub/registry.reg");
       }},
      {"lock cannot be made",
       [](const TTempDir& d) {
         // A folder where the lock file belongs means the lock cannot be made.
         WriteText(d.Path("locked/registry.reg"),
                   "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n"
                   "\"Old\"=dword:00000007\n");
         std::filesystem::create_directories(d.Path("locked/registry.reg.lock"));
         return d.Path("locked/registry.reg");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::string hive = c.Prepare(Dir);
    std::string before = ReadBytes(hive);
    TRegistry reg(hive);
    reg.WriteValue("Software", "New", TRegValue::DWord(1));
    EXPECT_THROW(reg.Flush(), ERegistryError);
    // TryFlush reports the same failure by returning false instead of throwing.
    EXPECT_FALSE(reg.TryFlush());
    EXPECT_EQ(reg.ReadValue("Software", "New"), TRegValue::DWord(1));  // still held in memory
    EXPECT_EQ(ReadBytes(hive), before);
  }
}

TEST_F(RegistryTest, DamageNoticeReachesTheUserOnce) {
  WriteText(HivePath(), "garbage\n");
  TRegistry reg(HivePath());
  // The scripted prompts answer Ok and record each question asked.
  TScriptedPrompts prompts({TMsgResult::Ok});
  ReportRegistryDamage(reg, prompts);
  // The second call finds the notice already taken and asks nothing.
  ReportRegistryDamage(reg, prompts);
  ASSERT_EQ(prompts.Asked.size(), 1u);
  EXPECT_EQ(prompts.Asked[0].Icon, TMsgIcon::Warning);
}

// A writer killed at any step of its write leaves the hive as it was or as that writer made it,
// and neither its lock nor its temporary file stands in the way of the next writer.
TEST_F(RegistryTest, AWriterKilledAtAnyStepLeavesTheOldHiveOrTheNewOne) {
  {
    TRegistry reg(HivePath());
    reg.WriteValue(MainForm, "Old", TRegValue::DWord(1));
    reg.Flush();
  }
  const std::string old = ReadBytes(HivePath());
  const auto write = [&] {
    TRegistry reg(HivePath());
    for (int i = 0; i < 50; ++i)
      reg.WriteValue(MainForm, "New" + std::to_string(i), TRegValue::String("value"));
    reg.Flush();
  };
  // Records the steps of one full write; afterwards the hive holds that write's result.
  const std::vector<TWriteStep> steps = TStepRecorder::StepsOf(write);
  const std::string written = ReadBytes(HivePath());
  ASSERT_NE(written, old);
  const auto lockIsFree = [&] {
    int fd = ::open((HivePath() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    // An exclusive non-blocking flock must succeed, showing that no killed writer still holds the
    // lock.
    bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
  };

  std::size_t killedBeforeRename = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k + 1));
    // Each run starts again from the old hive.
    WriteText(HivePath(), old);
    // Reruns the write, killed at step k+1; steps count from 1.
    ASSERT_TRUE(TStepRecorder::KilledAt(static_cast<long>(k + 1), write));
    const bool renamed = steps[k] == TWriteStep::Renamed;
    killedBeforeRename += !renamed;
    EXPECT_EQ(ReadBytes(HivePath()), renamed ? written : old);
    EXPECT_TRUE(lockIsFree());
  }
  // Each writer killed before its rename left its temporary file, the next one takes them away.
  EXPECT_EQ(ConfigNames().size(), 2 + killedBeforeRename);

  TRegistry next(HivePath());
  next.WriteValue(MainForm, "Next", TRegValue::DWord(2));
  next.Flush();
  EXPECT_EQ(ConfigNames(), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
  TRegistry reread(HivePath());
  // No killed write harmed the hive: the old value and the next writer's value are both there.
  EXPECT_EQ(reread.ReadValue(MainForm, "Old"), TRegValue::DWord(1));
  EXPECT_EQ(reread.ReadValue(MainForm, "Next"), TRegValue::DWord(2));
}

}  // namespace
