// The command lines of zabo, zabotray and zabo-doc: --help and --version on standard output with
// no display at all, unknown options refused with a usage line, "--" before a file named like an
// option. The programs run as processes, as a shell would start them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CommandLine.h"
#include "support/RunProgram.h"
#include "support/TempFiles.h"

namespace {

// No display of any kind: whatever answers here answers before a window system is needed.
const TRunPlace NoDisplay = {{}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}};

struct TCase {
  const char* Program;
  std::vector<std::string> Args;
  int ExitCode;
  std::string Out;  // contained in standard output; "" means it must be empty
  std::string Err;  // contained in standard error; "" means it must be empty
};

TEST(CommandLines, EachProgramAnswersHelpAndVersionAndRefusesUnknownOptions) {
  const std::vector<TCase> cases = {
      {ZABO_PATH, {"--help"}, 0, "Usage: zabo [--] [FILE]\n       zabo -zabotrayoptions\n", ""},
      {ZABO_PATH, {"-h"}, 0, "-zabotrayoptions  show only the options", ""},
      {ZABO_PATH, {"notes.zbd", "--help"}, 0, "Usage: zabo", ""},
      {ZABO_PATH, {"--version"}, 0, "zabo 1.90\n", ""},
      {ZABO_PATH, {"-x.zbd"}, 2, "", "zabo: unknown option '-x.zbd'\nUsage: zabo [--] [FILE]\n"},
      {ZABO_PATH, {"--frobnicate", "--help"}, 2, "", "unknown option '--frobnicate'"},
      {ZABO_PATH, {"-ZABOTRAYOPTIONS"}, 2, "", "unknown option '-ZABOTRAYOPTIONS'"},
      {ZABO_PATH, {"-zabotrayoptions=1"}, 2, "", "unknown option '-zabotrayoptions=1'"},
      {ZABOTRAY_PATH, {"--help"}, 0, "Usage: zabotray [--menu]\n", ""},
      {ZABOTRAY_PATH, {"-h"}, 0, "--menu     open the menu of the running ZaboTray", ""},
      {ZABOTRAY_PATH, {"--version"}, 0, "zabotray 1.90\n", ""},
      {ZABOTRAY_PATH, {"-zabotrayoptions"}, 2, "", "zabotray: unknown option '-zabotrayoptions'\nUsage: zabotray [--menu]\n"},
      {ZABOTRAY_PATH, {"--menu=now"}, 2, "", "option '--menu' takes no value"},
      {ZABO_DOC_PATH, {"--version"}, 0, "zabo-doc 1.90\n", ""},
      {ZABO_DOC_PATH, {"dump", "a.zbd", "--help"}, 0, "zabo-doc --version", ""},
      {ZABO_DOC_PATH, {"dump", "-x.zbd"}, 2, "", "zabo-doc: unknown option '-x.zbd'\nUsage:"},
      {ZABO_DOC_PATH, {"convert", "--partial", "a.zbd", "b.zbd"}, 2, "", "Usage:"},
      {ZABO_DOC_PATH, {"print", "a.zbd", "b.pdf", "--copies"}, 2, "", "option '--copies' needs a value"},
      {ZABO_DOC_PATH, {"dump", "--partial=yes", "a.zbd"}, 2, "", "option '--partial' takes no value"},
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    const TRun run = RunProgram(dir, c.Program, c.Args, NoDisplay);
    const std::string what = std::string(c.Program) + " " + testing::PrintToString(c.Args);
    EXPECT_EQ(run.exitCode, c.ExitCode) << what << "\n" << run.err;
    if (c.Out.empty())
      EXPECT_EQ(run.out, "") << what;
    else
      EXPECT_NE(run.out.find(c.Out), std::string::npos) << what << "\n" << run.out;
    if (c.Err.empty())
      EXPECT_EQ(run.err, "") << what;
    else
      EXPECT_NE(run.err.find(c.Err), std::string::npos) << what << "\n" << run.err;
  }
}

TEST(CommandLines, AfterTheDoubleDashAFileMayLookLikeAnOption) {
  TTempDir dir;
  const TRunPlace inDir = {dir.Root().string(), NoDisplay.Unset};
  ASSERT_EQ(RunProgram(dir, ZABO_DOC_PATH, {"new", "--", "-x.zbd"}, inDir).exitCode, 0);
  const TRun dump = RunProgram(dir, ZABO_DOC_PATH, {"dump", "--", "-x.zbd"}, inDir);
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_NE(dump.out.find("\"groups\""), std::string::npos);
  const TRun partial = RunProgram(dir, ZABO_DOC_PATH, {"dump", "--partial", "--", "--help"}, inDir);
  // --partial before "--" is the option; --help after it a file, and there is none.
  EXPECT_EQ(partial.exitCode, 1);
  EXPECT_NE(partial.out.find("\"groups\": []"), std::string::npos) << partial.out;
  EXPECT_NE(partial.err, "");
  // zabo takes "--version" after "--" as a notebook to open, so it goes on to start its window,
  // which cannot happen without a display; it answers nothing on standard output.
  const TRun zabo = RunProgram(dir, ZABO_PATH, {"--", "--version"}, inDir);
  EXPECT_NE(zabo.exitCode, 0);
  EXPECT_EQ(zabo.out, "");
}

// The parser itself: what each kind of word becomes.
TEST(CommandLines, TheParserSortsOptionsValuesAndOperands) {
  using R = TCommandLine::TRequest;
  const std::initializer_list<TKnownOption> known = {{"-o"}, {"--n", true}};
  struct TParse {
    std::vector<std::string> Args;
    R Request;
    std::vector<std::string> Operands;
    std::vector<std::pair<std::string, std::string>> Options;
  };
  const std::vector<TParse> cases = {
      {{}, R::Run, {}, {}},
      {{"a", "-o", "b"}, R::Run, {"a", "b"}, {{"-o", ""}}},
      {{"-", "--n", "3", "--n=4"}, R::Run, {"-"}, {{"--n", "3"}, {"--n", "4"}}},
      {{"--", "-o", "--help", "--"}, R::Run, {"-o", "--help", "--"}, {}},
      {{"a", "--version", "-x"}, R::Version, {"a"}, {}},
      {{"-x", "--help"}, R::Wrong, {}, {}},
      {{"--n"}, R::Wrong, {}, {}},
      {{"-o=1"}, R::Wrong, {}, {}},
  };
  for (const TParse& c : cases) {
    const TCommandLine line = ParseCommandLine(c.Args, known);
    EXPECT_EQ(line.Request, c.Request) << testing::PrintToString(c.Args);
    if (c.Request == R::Wrong) {
      EXPECT_FALSE(line.Problem.empty());
      continue;
    }
    EXPECT_EQ(line.Operands, c.Operands) << testing::PrintToString(c.Args);
    EXPECT_EQ(line.Options, c.Options) << testing::PrintToString(c.Args);
  }
}

}  // namespace
