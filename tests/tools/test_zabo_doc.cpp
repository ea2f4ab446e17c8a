#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/AppDocument.h"
#include "core/Cp1250.h"
#include "support/NoListeners.h"
#include "support/RunProgram.h"
#include "support/TempFiles.h"

namespace {

// Runs zabo-doc with `args`, its output streams going to files in `dir`.
TRun RunTool(const TTempDir& dir, const std::vector<std::string>& args) {
  return RunProgram(dir, ZABO_DOC_PATH, args);
}

const std::string Example59 = std::string("KVFF0106") + Le32(65536) + Le32(1) + Byte(1) + "A" +
                              Byte(1) + Byte(2) + Le32(0) + Le32(0) + Le32(0) + Le32(1) + Byte(1) +
                              "B" + Le32(1) + "x" + Le32(1) + Le32(0) + Le32(0) + Le32(0);

TEST(ZaboDoc, DumpPrintsEveryFieldWithTheNamedKeys) {
  TTempDir dir;
  WriteBytes(dir.Path("a.zbd"), Example59);
  TRun run = RunTool(dir, {"dump", dir.Path("a.zbd")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json expected = {
      {"activeGroup", 0},
      {"activePage", 0},
      {"groups",
       {{{"name", "A"},
         {"expanded", true},
         {"tag", 2},
         {"text", ""},
         {"selStart", 0},
         {"selLength", 0},
         {"pages", {{{"name", "B"}, {"text", "x"}, {"selStart", 1}, {"selLength", 0}}}}}}}};
  EXPECT_EQ(nlohmann::json::parse(run.out), expected);
}

TEST(ZaboDoc, DumpConvertsTextToUtf8AndKeepsLineBreaks) {
  TTempDir dir;
  WriteBytes(dir.Path("n.txt"), "N\xE1kup\r\n=====\r\n\x9Elu\x9Dou\xE8k\xFD\r\nk\xF9\xF2\r\n");
  TRun run = RunTool(dir, {"dump", dir.Path("n.txt")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  nlohmann::json json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["groups"][0]["name"], "Nákup");
  EXPECT_EQ(json["groups"][0]["text"], "žluťoučký\r\nkůň\r\n");
  EXPECT_EQ(json["activePage"], -1);
}

// The whole document as one tree, printed by the library: what dump printed before it streamed,
// and must still print byte for byte.
nlohmann::ordered_json PageTree(const TZBDPage& page) {
  return {{"name", Cp1250ToUtf8(page.Name())},
          {"text", Cp1250ToUtf8(page.Text())},
          {"selStart", page.SelStart()},
          {"selLength", page.SelLength()}};
}

nlohmann::ordered_json GroupTree(const TZBDGroup& group) {
  nlohmann::ordered_json pages = nlohmann::ordered_json::array();
  for (std::int32_t p = 0; p < group.Pages().Count(); ++p)
    pages.push_back(PageTree(*group.Pages().Items(p)));
  return {{"name", Cp1250ToUtf8(group.Name())},
          {"expanded", group.Expanded()},
          {"tag", group.Tag()},
          {"text", Cp1250ToUtf8(group.Text())},
          {"selStart", group.SelStart()},
          {"selLength", group.SelLength()},
          {"pages", std::move(pages)}};
}

std::string LibraryDump(const std::string& path) {
  TNoListeners quiet;
  TAppDocument document;
  document.SetFileName(path);
  try {
    document.LoadDocument();
  } catch (const std::exception&) {
    // a cut file: what was read before the failure
  }
  nlohmann::ordered_json groups = nlohmann::ordered_json::array();
  for (std::int32_t g = 0; g < document.Groups().Count(); ++g)
    groups.push_back(GroupTree(*document.Groups().Items(g)));
  nlohmann::ordered_json tree = {{"activeGroup", document.ActiveGroup()},
                                 {"activePage", document.ActivePage()},
                                 {"groups", std::move(groups)}};
  return tree.dump(2) + "\n";
}

std::string EveryByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Large enough to be printed in several pieces, which must come out in order.
std::string LargeDocument() {
  std::string large = std::string("KVFF0106") + Le32(65536) + Le32(24);
  for (int g = 0; g < 24; ++g) {
    const std::string text(150000 + g, static_cast<char>('a' + g));
    large += Byte(2) + "G" + Byte('a' + g) + Byte(g % 2) + Byte(0) + Le32(std::int32_t(text.size())) +
             text + Le32(g) + Le32(0) + Le32(g % 3);
    for (int p = 0; p < g % 3; ++p)
      large += Byte(1) + "P" + Le32(std::int32_t(text.size())) + text + Le32(p) + Le32(0);
  }
  return large + Le32(23) + Le32(1);
}

// Empty lists, every byte in names and texts, negative numbers, a foreign format and a cut file.
TEST(ZaboDoc, DumpPrintsExactlyWhatTheLibraryPrintsForTheWholeTree) {
  TTempDir dir;
  const std::string Group0 = Byte(0) + "\"q\\" + Byte(0x1F) + "\r\n" + Byte(0x9A);
  const std::string GroupWithoutPages =
      Byte(0) + Byte(0) + Byte(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
  const std::string pages = Byte(3) + "P\xE1\"" + Le32(256) + EveryByte() + Le32(-7) +
                            Le32(2147483647) + Byte(0) + Le32(0) + Le32(0) + Le32(0);
  const std::string full = std::string("KVFF0106") + Le32(65536) + Le32(3) +
                           Byte(static_cast<unsigned>(Group0.size())) + Group0 + Byte(1) + Byte(5) +
                           Le32(256) + EveryByte() + Le32(3) + Le32(-1) + Le32(2) + pages +
                           GroupWithoutPages + Byte(1) + "Z" + Byte(0) + Byte(3) + Le32(0) +
                           Le32(0) + Le32(0) + Le32(0) + Le32(2) + Le32(0);
  const std::string large = LargeDocument();
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> extra;
  };
  const Case cases[] = {
      {"large.zbd", large, {}},
      {"empty.zbd", std::string("KVFF0106") + Le32(65536) + Le32(0) + Le32(-1) + Le32(-1), {}},
      {"full.zbd", full, {}},
      {"cut.zbd", full.substr(0, full.size() - 30), {"--partial"}},
      {"notes.txt", "N\xE1kup\r\n=====\r\n\x9Elu\r\n\r\nStrana\r\n------\r\n\"x\"\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    WriteBytes(path, c.bytes);
    std::vector<std::string> args = {"dump", path};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    TRun run = RunTool(dir, args);
    EXPECT_EQ(run.exitCode, c.extra.empty() ? 0 : 1) << run.err;
    EXPECT_EQ(run.out, LibraryDump(path));
  }
}

TEST(ZaboDoc, NewAndConvertWriteTheExpectedFiles) {
  TTempDir dir;
  ASSERT_EQ(RunTool(dir, {"new", dir.Path("new.zbd")}).exitCode, 0);
  TRun dumped = RunTool(dir, {"dump", dir.Path("new.zbd")});
  nlohmann::json json = nlohmann::json::parse(dumped.out);
  ASSERT_EQ(json["groups"].size(), 4u);
  EXPECT_EQ(json["groups"][1]["pages"][3]["name"], "Strana 4xxx");
  EXPECT_EQ(json["groups"][0]["expanded"], true);

  // Through every format and back: what the formats keep survives.
  WriteBytes(dir.Path("a.zbd"), Example59);
  ASSERT_EQ(RunTool(dir, {"convert", dir.Path("a.zbd"), dir.Path("a.cvd")}).exitCode, 0);
  EXPECT_EQ(ReadBytes(dir.Path("a.cvd")), "KVSL0104" + Le32(2) + Le32(1) + "A" + Le32(0) + Le32(3) +
                                              "  B" + Le32(1) + "x" + Le32(0));
  ASSERT_EQ(RunTool(dir, {"convert", dir.Path("a.cvd"), dir.Path("a.txt")}).exitCode, 0);
  EXPECT_EQ(ReadBytes(dir.Path("a.txt")), "A\r\n=\r\n\r\n\r\nB\r\n-\r\nx\r\n\r\n");
  ASSERT_EQ(RunTool(dir, {"convert", dir.Path("a.zbd"), dir.Path("b.zbd")}).exitCode, 0);
  EXPECT_EQ(ReadBytes(dir.Path("b.zbd")), Example59);
}

TEST(ZaboDoc, FailuresAndUsage) {
  TTempDir dir;
  WriteBytes(dir.Path("bad.zbd"), "KVFF0106" + Le32(65537));
  TRun version = RunTool(dir, {"dump", dir.Path("bad.zbd")});
  EXPECT_EQ(version.exitCode, 1);
  EXPECT_EQ(version.out, "");
  EXPECT_EQ(version.err, "Soubor \"" + dir.Path("bad.zbd") + "\" má chybné číslo verze.\n");

  TRun missing = RunTool(dir, {"convert", dir.Path("missing.zbd"), dir.Path("out.zbd")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "File not found\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.zbd")));

  const std::vector<std::vector<std::string>> wrong = {{},
                                                       {"dump"},
                                                       {"dump", "a", "b"},
                                                       {"convert", "a"},
                                                       {"new"},
                                                       {"frobnicate", "x"},
                                                       {"dump", "--partial"}};
  for (const auto& args : wrong) {
    TRun run = RunTool(dir, args);
    EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(args);
    EXPECT_NE(run.err.find("Usage:"), std::string::npos) << testing::PrintToString(args);
  }
  TRun help = RunTool(dir, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("zabo-doc dump FILE [--partial]"), std::string::npos);
}

TEST(ZaboDoc, PartialDumpShowsWhatWasReadBeforeTheFailure) {
  TTempDir dir;
  // Cut inside the page record: group A is there, its page is not, nothing is active.
  WriteBytes(dir.Path("cut.zbd"), Example59.substr(0, 40));
  TRun plain = RunTool(dir, {"dump", dir.Path("cut.zbd")});
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_EQ(plain.out, "");
  TRun partial = RunTool(dir, {"dump", dir.Path("cut.zbd"), "--partial"});
  EXPECT_EQ(partial.exitCode, 1);
  EXPECT_EQ(partial.err, "Read beyond end of file\n");
  nlohmann::json json = nlohmann::json::parse(partial.out);
  EXPECT_EQ(json["activeGroup"], -1);
  ASSERT_EQ(json["groups"].size(), 1u);
  EXPECT_EQ(json["groups"][0]["name"], "A");
  EXPECT_EQ(json["groups"][0]["pages"].size(), 0u);
}

// zabo-doc with its standard output on `out` and, when `nproc` is given, no more processes and
// threads allowed than that. Root is not held to that limit, so as root the tool runs as nobody.
TRun RunLimited(const TTempDir& dir, const std::vector<std::string>& args, const std::string& out,
                std::optional<rlim_t> nproc = std::nullopt) {
  const std::string errPath = dir.Path("stderr");
  std::vector<std::string> all = {ZABO_DOC_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  TRun run;
  const pid_t child = ::fork();
  if (child == 0) {
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(126);
    if (nproc) {
      if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
                               ::setuid(65534) != 0))
        ::_exit(126);
      const rlimit limit{*nproc, *nproc};
      if (::setrlimit(RLIMIT_NPROC, &limit) != 0) ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child)
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = ReadBytes(errPath);
  if (out != "/dev/full") run.out = ReadBytes(out);
  return run;
}

// Output that cannot be written is a failure, also when all of it fits in the stream's buffer
// and the disk refuses it only at the final flush; told once, on one line.
TEST(ZaboDoc, DumpToAFullDiskFailsWithOneLine) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "this system has no /dev/full";
  TTempDir dir;
  WriteBytes(dir.Path("large.zbd"), LargeDocument());
  WriteBytes(dir.Path("small.zbd"), Example59);
  WriteBytes(dir.Path("cut.zbd"), Example59.substr(0, 40));
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Error;
  } cases[] = {
      {"several pieces", {"dump", dir.Path("large.zbd")}, "Disk full\n"},
      {"one buffer", {"dump", dir.Path("small.zbd")}, "Disk full\n"},
      {"a cut file, partly", {"dump", dir.Path("cut.zbd"), "--partial"},
       "Read beyond end of file\n"},
  };
  for (const TCase& c : cases) {
    TRun run = RunLimited(dir, c.Args, "/dev/full");
    EXPECT_EQ(run.exitCode, 1) << c.Name;
    EXPECT_EQ(run.err, c.Error) << c.Name;
  }
}

// With too few threads allowed for its workers, dump prints everything itself.
TEST(ZaboDoc, DumpWithoutWorkerThreadsPrintsEverythingInOrder) {
  TTempDir dir;
  // Run as nobody when root: the folder and the file must be readable by anyone.
  std::filesystem::permissions(dir.Root(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
  const std::string path = dir.Path("large.zbd");
  WriteBytes(path, LargeDocument());
  TRun run = RunLimited(dir, {"dump", path}, dir.Path("out.json"), 1);
  if (run.exitCode == 126 || run.exitCode == 127)
    GTEST_SKIP() << "zabo-doc cannot be started as an unprivileged user with a process limit "
                    "here (" << run.exitCode << ")";
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(run.out == LibraryDump(path)) << "the output differs from the library's";
}

}  // namespace
