// zabo-doc on locked notebooks, run as a process: the password from a file or the terminal,
// locking and unlocking, and one line on standard error when it cannot read.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/Cp1250.h"
#include "support/LockedFiles.h"
#include "support/NoListeners.h"
#include "support/PdfText.h"
#include "support/RunProgram.h"
#include "support/TempFiles.h"

namespace {

const std::string Secret = "Kůň & slon";  // UTF-8, as typed

class ZaboDocLocked : public ::testing::Test {
 protected:
  void SetUp() override {
    AddPage(Document, "Deník", Utf8ToCp1250("Dnes jsem potkal žluťoučkého koně."));
    Document.SetActive(0, 0);
    Native = NativeBytes(Document);
    Document.SetServices({.Lock = &Lock});
    Document.SetLockKey(MakeLockKey(Secret));
    Document.SetFileName(Dir.Path("locked.zbd"));
    Document.SaveDocument();
    WriteBytes(Dir.Path("right"), Secret + "\n");
    WriteBytes(Dir.Path("right-crlf"), Secret + "\r\n");
    WriteBytes(Dir.Path("right-first-line"), Secret + "\nanother line\n");
    WriteBytes(Dir.Path("right-no-end"), Secret);
    WriteBytes(Dir.Path("wrong"), "kůň & slon\n");
  }
  TRun Run(const std::vector<std::string>& args) {
    return RunProgram(Dir, ZABO_DOC_PATH, args, {.Stdin = "/dev/null"});
  }
  std::string PageText(const std::string& json) {
    return nlohmann::json::parse(json)["groups"][0]["pages"][0]["text"];
  }

  TNoListeners Quiet;
  TCheapKeys Cheap;
  TTempDir Dir;
  TScriptedPasswords Passwords;
  TDocumentLock Lock{Passwords};
  TAppDocument Document;
  std::string Native;
};

TEST_F(ZaboDocLocked, ReadsWithThePasswordFileAndFailsWithOneLine) {
  const std::string locked = Dir.Path("locked.zbd");
  for (const char* file : {"right", "right-crlf", "right-first-line", "right-no-end"}) {
    SCOPED_TRACE(file);
    TRun run = Run({"dump", locked, "--password-file", Dir.Path(file)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(PageText(run.out), "Dnes jsem potkal žluťoučkého koně.");
  }
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  };
  const Case failures[] = {
      {"wrong password", {"dump", locked, "--password-file", Dir.Path("wrong")},
       FormatMsg(WrongPasswordMsg, locked)},
      {"wrong password, convert", {"convert", locked, Dir.Path("out.zbd"), "--password-file", Dir.Path("wrong")},
       FormatMsg(WrongPasswordMsg, locked)},
      {"no terminal", {"dump", locked},
       "Heslo k dokumentu \"" + locked +
           "\" nelze zadat: standardní vstup není terminál (heslo lze dát v souboru: "
           "--password-file SOUBOR)."},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    TRun run = Run(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.error + "\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("out.zbd")));
}

TEST_F(ZaboDocLocked, ConvertKeepsTheLockUnlocksAndLocksWithModerateLimits) {
  const std::string locked = Dir.Path("locked.zbd");
  const std::string password = Dir.Path("right");
  // Kept locked under the same key: the same salt, a new stream.
  TRun run = Run({"convert", locked, Dir.Path("copy.zbd"), "--password-file", password});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string original = ReadBytes(locked), copy = ReadBytes(Dir.Path("copy.zbd"));
  EXPECT_EQ(copy.substr(0, 36), original.substr(0, 36));
  EXPECT_NE(copy.substr(36, 24), original.substr(36, 24));

  run = Run({"convert", locked, Dir.Path("plain.zbd"), "--unlock", "--password-file", password});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(ReadBytes(Dir.Path("plain.zbd")) == Native);

  run = Run({"convert", locked, Dir.Path("plain.txt"), "--password-file", password});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "Soubor \"" + Dir.Path("plain.txt") + "\" nebude zamčený heslem.\n");

  // A new lock takes the library's moderate limits whatever the caller's test hook says.
  run = Run({"convert", Dir.Path("plain.zbd"), Dir.Path("relocked.zbd"), "--lock", "--password-file",
             Dir.Path("wrong")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string relocked = ReadBytes(Dir.Path("relocked.zbd"));
  EXPECT_EQ(relocked.substr(0, 8), LockedMagic);
  EXPECT_EQ(relocked.substr(12, 8), Le32(3) + Le32(256 * 1024)) << "Argon2id ops and KiB";
  EXPECT_NE(relocked.substr(20, 16), original.substr(20, 16)) << "a fresh salt";
  run = Run({"dump", Dir.Path("relocked.zbd"), "--password-file", Dir.Path("wrong")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(PageText(run.out), "Dnes jsem potkal žluťoučkého koně.");

  const std::pair<std::vector<std::string>, int> refused[] = {
      {{"convert", locked, Dir.Path("x.zbd"), "--lock", "--unlock", "--password-file", password}, 2},
      {{"new", Dir.Path("x.zbd"), "--password-file", password}, 2},
      {{"dump", locked, "--lock", "--password-file", password}, 2},
      {{"convert", Dir.Path("plain.zbd"), Dir.Path("x.txt"), "--lock", "--password-file", password}, 1},
      {{"convert", Dir.Path("plain.zbd"), Dir.Path("x.zbd"), "--lock"}, 1},  // nobody to ask
  };
  for (const auto& [args, code] : refused) {
    SCOPED_TRACE(args[0] + " " + args[3]);
    EXPECT_EQ(Run(args).exitCode, code);
  }
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("x.zbd")));
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("x.txt")));
}

TEST_F(ZaboDocLocked, PrintsALockedNotebook) {
  const std::string pdf = Dir.Path("out.pdf");
  TRun run = Run({"print", Dir.Path("locked.zbd"), pdf, "--password-file", Dir.Path("right")});
  if (run.exitCode == 2) GTEST_SKIP() << "zabo-doc built without printing";
  ASSERT_EQ(run.exitCode, 0) << run.err;
  if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is missing";
  const std::vector<std::string> pages = PdfPages(Dir, pdf);
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(pages.back().find("žluťoučkého"), std::string::npos) << pages.back();
  run = Run({"print", Dir.Path("locked.zbd"), Dir.Path("wrong.pdf"), "--password-file", Dir.Path("wrong")});
  EXPECT_EQ(run.exitCode, 1);
  // The toolkit may say a word of its own first (a missing runtime folder).
  EXPECT_TRUE(run.err.ends_with("\n" + FormatMsg(WrongPasswordMsg, Dir.Path("locked.zbd")) + "\n") ||
              run.err == FormatMsg(WrongPasswordMsg, Dir.Path("locked.zbd")) + "\n")
      << run.err;
}

// On a terminal the password is asked for and not shown as it is typed.
TEST_F(ZaboDocLocked, AsksOnTheTerminalWithoutEcho) {
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string locked = Dir.Path("locked.zbd");
    ::execl(ZABO_DOC_PATH, ZABO_DOC_PATH, "dump", locked.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string screen;
  bool answered = false;
  for (;;) {
    pollfd wait{master, POLLIN, 0};
    if (::poll(&wait, 1, 20000) <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // the child ended: the terminal is gone
    screen.append(buffer, static_cast<std::size_t>(got));
    if (!answered && screen.find("Heslo k dokumentu ") != std::string::npos &&
        screen.ends_with(": ")) {
      const std::string typed = Secret + "\n";
      ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
      answered = true;
    }
  }
  ::close(master);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(answered) << screen;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
  EXPECT_NE(screen.find("žluťoučkého"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(Secret), std::string::npos) << "echoed: " << screen;
}

}  // namespace
