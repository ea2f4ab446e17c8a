// zabo-doc export and import as a script runs them: the round trip through a Markdown folder
// compared by dump, the exit codes and what goes to standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/AppDocument.h"
#include "core/Cp1250.h"
#include "support/NoListeners.h"
#include "support/RunProgram.h"
#include "support/TempFiles.h"

namespace {

TRun Tool(const TTempDir& dir, const std::vector<std::string>& args) {
  return RunProgram(dir, ZABO_DOC_PATH, args);
}

// The names and texts of a dump, without what only the native format keeps.
nlohmann::json Content(const std::string& dumped) {
  nlohmann::json content = nlohmann::json::array();
  for (const auto& group : nlohmann::json::parse(dumped)["groups"]) {
    nlohmann::json pages = nlohmann::json::array();
    for (const auto& page : group["pages"]) pages.push_back({page["name"], page["text"]});
    content.push_back({group["name"], group["text"], pages});
  }
  return content;
}

TEST(ZaboDocInterchange, MarkdownExportImportsBackToTheSameDump) {
  TTempDir dir;
  {
    TNoListeners quiet;
    TAppDocument document;
    document.SetFileName(dir.Path("notes.zbd"));
    for (const char* name : {"Práce", "Doma/venku", "doma/VENKU"}) {
      auto group = std::make_unique<TZBDGroup>();
      group->SetName(Utf8ToCp1250(name));
      group->SetText(Utf8ToCp1250("řádek\r\n<b>&amp;</b>\r\n"));
      for (const char* page : {"úkol", "ÚKOL", ""}) {
        auto p = std::make_unique<TZBDPage>();
        p->SetName(Utf8ToCp1250(page));
        p->SetText(Utf8ToCp1250(std::string(page) + "\r\n# text\r\n"));
        group->Pages().Add(std::move(p));
      }
      document.Groups().Add(std::move(group));
    }
    document.SaveDocument();
  }
  TRun exported = Tool(dir, {"export", dir.Path("notes.zbd"), dir.Path("md"), "--format", "markdown"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  TRun imported = Tool(dir, {"import", dir.Path("md"), dir.Path("back.zbd")});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_EQ(imported.err, "");
  TRun before = Tool(dir, {"dump", dir.Path("notes.zbd")});
  TRun after = Tool(dir, {"dump", dir.Path("back.zbd")});
  ASSERT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(Content(after.out), Content(before.out));

  TRun html = Tool(dir, {"export", dir.Path("notes.zbd"), dir.Path("notes.html"), "--format=html"});
  ASSERT_EQ(html.exitCode, 0) << html.err;
  EXPECT_NE(ReadBytes(dir.Path("notes.html")).find("<title>notes</title>"), std::string::npos);
}

TEST(ZaboDocInterchange, WrongUsageFailuresAndNotes) {
  TTempDir dir;
  std::filesystem::create_directories(dir.Root() / "in" / "g");
  WriteBytes(dir.Path("in/g/a.md"), "✓ hotovo");
  std::filesystem::create_directory_symlink("..", dir.Root() / "in" / "g" / "up");
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    std::string Err;  // a part of what goes to standard error
  };
  const std::vector<TCase> cases = {
      {{"export", dir.Path("x.zbd"), dir.Path("o")}, 2, "Usage:"},
      {{"export", dir.Path("x.zbd"), dir.Path("o"), "--format", "pdf"}, 2, "Usage:"},
      {{"import", dir.Path("in")}, 2, "Usage:"},
      {{"export", dir.Path("missing.zbd"), dir.Path("o"), "--format", "html"}, 1, "File not found"},
      {{"import", dir.Path("missing"), dir.Path("o.zbd")}, 1, "neexistuje"},
      {{"import", dir.Path("in"), dir.Path("o.zbd")}, 0,
       "up byl vynechán.\nNěkteré znaky nelze v dokumentu uložit, byly nahrazeny otazníkem (1).\n"},
  };
  for (const TCase& c : cases) {
    TRun run = Tool(dir, c.Args);
    EXPECT_EQ(run.exitCode, c.Exit) << c.Args[0] << " " << run.err;
    EXPECT_NE(run.err.find(c.Err), std::string::npos) << run.err;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path("o.zbd")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("o")));
}

}  // namespace
