// Soubor › Exportovat… and Soubor › Importovat… in the window: the entries at the end of the menu,
// the format chosen by the save dialog, the import opened as a new, unsaved notebook after the
// usual question, and what goes wrong said in the window's own boxes.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>

#include "MainFormFixture.h"
#include "core/Cp1250.h"

namespace {

const std::string Untitled = UntitledFileName;

constexpr const char* SmallCherryTree =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cherrytree>"
    "<node name=\"Kniha\" prog_lang=\"custom-colors\"><rich_text>úvod ✓</rich_text>"
    "<node name=\"Kapitola\" prog_lang=\"plain-text\"><rich_text>text</rich_text></node></node>"
    "</cherrytree>\n";

class InterchangeCommandsTest : public MainFormTest {
 protected:
  QAction* Item(const char* name) {
    QAction* action = Form->findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
};

// After everything the menu had, behind a separator (the lock entries follow them).
TEST_F(InterchangeCommandsTest, TheEntriesFollowTheFileMenusOwnAfterASeparator) {
  Create();
  QMenu* file = Form->menuBar()->actions().value(0)->menu();
  ASSERT_NE(file, nullptr);
  const QList<QAction*> actions = file->actions();
  const qsizetype quit = actions.indexOf(Form->QuitItem);
  ASSERT_GE(quit, 0);
  ASSERT_GE(actions.size(), quit + 4);
  EXPECT_TRUE(actions[quit + 1]->isSeparator());
  EXPECT_EQ(actions[quit + 2], Item("ExportItem"));
  EXPECT_EQ(actions[quit + 2]->text(), "&Exportovat...");
  EXPECT_EQ(actions[quit + 3], Item("ImportItem"));
  EXPECT_EQ(actions[quit + 3]->text(), "I&mportovat...");
}

TEST_F(InterchangeCommandsTest, ExportWritesTheFormatTheNameOrTheFileTypeChooses) {
  const std::string notes = WriteDocument("ideas.zbd", {"Work:a,b", "Home"});
  Create({QString::fromStdString(notes)});
  Dialogs.SaveAnswers = {Dir.Path("web"), Dir.Path("folder.md"), std::nullopt};
  Item("ExportItem")->trigger();
  Item("ExportItem")->trigger();
  Item("ExportItem")->trigger();  // cancelled: nothing more is written
  ASSERT_EQ(Dialogs.SaveRequests.size(), 3u);
  EXPECT_EQ(Dialogs.SaveRequests[0].FileName, "ideas.html");
  EXPECT_EQ(Dialogs.SaveRequests[0].NameFilters.size(), 2);

  const std::string html = ReadBytes(Dir.Path("web.html"));
  EXPECT_NE(html.find("<title>ideas</title>"), std::string::npos);
  EXPECT_NE(html.find(">Work</a>"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_regular_file(Dir.Path("folder/index.md")));
  EXPECT_TRUE(std::filesystem::is_regular_file(Dir.Path("folder/01-Work/01-a.md")));
  // The notebook itself is untouched.
  EXPECT_EQ(Doc().FileName(), notes);
  EXPECT_FALSE(Doc().Modified());
  EXPECT_TRUE(Prompts.Asked.empty());
}

TEST_F(InterchangeCommandsTest, ImportOpensANewUnsavedNotebookAfterTheQuestion) {
  const std::string notes = WriteDocument("ideas.zbd", {"Work:a"});
  WriteBytes(Dir.Path("book.ctd"), SmallCherryTree);
  Create({QString::fromStdString(notes)});
  Doc().RenameGroup("Changed");

  // Cancel keeps everything and asks for no file.
  Prompts.Answers = {TMsgResult::Cancel};
  Item("ImportItem")->trigger();
  EXPECT_TRUE(Dialogs.OpenRequests.empty());
  EXPECT_EQ(GroupNames(), "Changed");

  Prompts.Answers = {TMsgResult::No};
  Dialogs.OpenAnswers = {Dir.Path("book.ctd")};
  Item("ImportItem")->trigger();
  ASSERT_EQ(Prompts.Asked.size(), 2u);
  EXPECT_EQ(Prompts.Asked[1].Text, "Uložit změny v souboru \"" + notes + "\"?");
  ASSERT_EQ(Dialogs.OpenRequests.size(), 1u);
  EXPECT_EQ(Dialogs.OpenRequests[0].NameFilters.size(), 3);
  EXPECT_EQ(GroupNames(), "Kniha");
  EXPECT_EQ(PageNames(0), "Kapitola");
  EXPECT_EQ(Doc().Groups().Items(0)->Text(), Utf8ToCp1250("úvod ?"));
  EXPECT_EQ(Doc().FileName(), Untitled);
  EXPECT_FALSE(Doc().HasFile());
  EXPECT_TRUE(Doc().Modified());
  EXPECT_EQ(Form->windowTitle().toStdString(), Untitled + " - Zabo");
  // The character code page 1250 lacks is said as typing says it, with the count.
  EXPECT_EQ(Form->StatusPanels[3]->text().toStdString(),
            "Některé znaky nelze v dokumentu uložit, byly nahrazeny otazníkem (1).");
  // The notebook that was open is as it was on disk.
  EXPECT_EQ(Form->Settings().RecentFile(0), notes);
}

TEST_F(InterchangeCommandsTest, AFolderIsChosenByAnyOfItsFilesAndWhatIsLeftOutIsSaid) {
  std::filesystem::create_directories(Dir.Root() / "notes" / "Skupina");
  WriteBytes(Dir.Path("notes/Skupina/první.md"), "# První\n\ntext");
  std::filesystem::create_directory_symlink("..", Dir.Root() / "notes" / "Skupina" / "zpět");
  Create();
  Dialogs.OpenAnswers = {Dir.Path("notes/Skupina/první.md")};
  Prompts.Answers = {TMsgResult::Ok};
  Item("ImportItem")->trigger();
  EXPECT_EQ(GroupNames(), "Skupina");
  EXPECT_EQ(PageNames(0), Utf8ToCp1250("První"));
  ASSERT_EQ(Prompts.Asked.size(), 1u);
  EXPECT_EQ(Prompts.Asked[0].Icon, TMsgIcon::Warning);
  EXPECT_NE(Prompts.Asked[0].Text.find("zpět byl vynechán"), std::string::npos)
      << Prompts.Asked[0].Text;
}

TEST_F(InterchangeCommandsTest, AFailedImportShowsTheErrorAndLeavesTheNotebookOpen) {
  const std::string notes = WriteDocument("ideas.zbd", {"Work:a"});
  WriteBytes(Dir.Path("other.ctd"), "<html><body>not a notebook</body></html>");
  Create({QString::fromStdString(notes)});
  Dialogs.OpenAnswers = {Dir.Path("other.ctd")};
  Prompts.Answers = {TMsgResult::Ok};
  Item("ImportItem")->trigger();
  ASSERT_EQ(ErrorsShown(Prompts), 1u);
  EXPECT_EQ(Prompts.Asked[0].Text, "Soubor " + Dir.Path("other.ctd") +
                                       " není dokument programu CherryTree.");
  EXPECT_EQ(GroupNames(), "Work");
  EXPECT_EQ(Doc().FileName(), notes);
  EXPECT_FALSE(Doc().Modified());
}

}  // namespace
