// A save that fails, through each way the window saves and each way a disk refuses: the error is
// shown, the document stays modified with its whole undo history (although a save would empty
// it here), the old file is untouched and nothing is left beside it; once the disk takes it, the
// same command saves.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "MainFormFixture.h"
#include "support/FullDisk.h"
#include "support/Unprivileged.h"
#include "support/WriteSteps.h"

enum class TCommand { Save, SaveAs, AutoSave };
enum class TRefusal {
  ReadOnlyFolder,  // the folder takes no new file (also for root, who runs the command without
                   // the capabilities that override permissions)
  FullDisk,        // every write of the file fails as on a full disk
  RealFullDisk,    // a small file system, really full (where one can be mounted)
};

struct TFailedSaveCase {
  const char* Name;
  TCommand Command;
  TRefusal Refusal;
  const char* Message;
};

namespace {

constexpr std::size_t NotebookText = 100 * 1024;

class FailedSaveTest : public MainFormTest, public ::testing::WithParamInterface<TFailedSaveCase> {
 protected:
  ~FailedSaveTest() override {
    Unprivileged.reset();
    if (!Locked.empty()) ::chmod(Locked.c_str(), 0755);
  }

  // The folder the saved file lives in, made ready to refuse it; empty to skip.
  std::string PrepareFolder() {
    switch (GetParam().Refusal) {
      case TRefusal::ReadOnlyFolder:
        Locked = Dir.Path("locked");
        std::filesystem::create_directory(Locked);
        return Locked;
      case TRefusal::FullDisk:
        std::filesystem::create_directory(Dir.Path("plain"));
        return Dir.Path("plain");
      case TRefusal::RealFullDisk:
        Disk = std::make_unique<TFullDisk>(256 * 1024);
        if (!Disk->Available()) return {};
        // Room for the notebook, not for a second copy of it beside.
        WriteBytes(Disk->Path("filler"), std::string(120 * 1024, 'f'));
        return Disk->Folder();
    }
    return {};
  }

  void Refuse() {
    switch (GetParam().Refusal) {
      case TRefusal::ReadOnlyFolder:
        // The file itself may be written: only the folder stands in the way.
        for (const auto& entry : std::filesystem::directory_iterator(Locked))
          ::chmod(entry.path().c_str(), 0666);
        ::chmod(Locked.c_str(), 0555);
        Unprivileged.emplace();
        break;
      case TRefusal::FullDisk:
        Failing.emplace(TWriteStep::Write, ENOSPC);
        break;
      case TRefusal::RealFullDisk:
        break;  // already full
    }
  }

  // The same user as before, so what refused was the folder.
  void Allow() {
    Failing.reset();
    if (Unprivileged) {
      Unprivileged.reset();
      ::chmod(Locked.c_str(), 0777);
      Unprivileged.emplace();
    }
    if (Disk) std::filesystem::remove(Disk->Path("filler"));
  }

  // A notebook with enough text to fill the small disk.
  static void WriteNotebook(const std::string& path) {
    TNoListeners quiet;
    TAppDocument document;
    auto group = std::make_unique<TZBDGroup>();
    group->SetName("Work");
    group->SetText(std::string(NotebookText, 't'));
    document.Groups().Add(std::move(group));
    document.SetActive(0, -1);
    document.SetFileName(path);
    document.SaveDocument();
  }

  void Run(TCommand command, const std::string& target) {
    switch (command) {
      case TCommand::Save:
        Form->FileSave();
        break;
      case TCommand::SaveAs:
        Dialogs.SaveAnswers.push_back(target);
        Form->FileSaveAs();
        break;
      case TCommand::AutoSave:
        Ticks.Advance(10 * 60000);
        Form->Pane().IdleUpdate();
        break;
    }
  }

  std::string Locked;
  std::unique_ptr<TFullDisk> Disk;
  std::optional<TUnprivileged> Unprivileged;
  std::optional<TFailingStep> Failing;
};

TEST_P(FailedSaveTest, KeepsTheChangesTheHistoryAndTheOldFile) {
  const TFailedSaveCase& c = GetParam();
  const std::string folder = PrepareFolder();
  if (folder.empty()) GTEST_SKIP() << TFullDisk::Why();
  const std::string target = folder + "/notes.zbd";
  WriteNotebook(target);
  const std::string old = ReadBytes(target);
  const auto namesInFolder = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    names.erase("filler");
    return names;
  };
  const std::set<std::string> before = namesInFolder();

  Preset([](SettingsStore& s) {
    s.SetBool("ResetUndoAfterSave", true);
    s.SetBool("AutoSave", true);
    s.SetInt("AutoSaveTimeout", 10);
  });
  if (c.Command == TCommand::SaveAs) {
    const std::string source = Dir.Path("source.zbd");
    WriteNotebook(source);
    Create({QString::fromStdString(source)});
  } else {
    Create({QString::fromStdString(target)});
  }
  ASSERT_EQ(GroupNames(), "Work");
  Doc().RenameGroup("Changed");
  Doc().RenameGroup("Changed again");
  const std::size_t steps = Doc().UndoList().size();
  ASSERT_EQ(steps, 2u);

  Refuse();
  Run(c.Command, target);
  Allow();
  ASSERT_EQ(ErrorsShown(Prompts), 1u);
  EXPECT_EQ(Prompts.Asked.back().Text, c.Message);
  EXPECT_TRUE(Doc().Modified());
  EXPECT_EQ(Doc().UndoList().size(), steps);
  EXPECT_EQ(Doc().UndoName(), "Přejmenování skupiny");
  EXPECT_TRUE(ReadBytes(target) == old);
  EXPECT_EQ(namesInFolder(), before);

  // The disk takes it now: the same command saves, and the history goes as the setting says.
  if (c.Command == TCommand::AutoSave) Ticks.Advance(10 * 60000);  // the retry waits a period
  Run(c.Command, target);
  EXPECT_EQ(ErrorsShown(Prompts), 1u);
  EXPECT_FALSE(Doc().Modified());
  EXPECT_FALSE(Doc().CanUndo());
  EXPECT_FALSE(ReadBytes(target) == old);
  EXPECT_EQ(namesInFolder(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, FailedSaveTest,
    ::testing::Values(
        TFailedSaveCase{"SaveReadOnlyFolder", TCommand::Save, TRefusal::ReadOnlyFolder,
                        "File access denied"},
        TFailedSaveCase{"SaveFullDisk", TCommand::Save, TRefusal::FullDisk, "Disk full"},
        TFailedSaveCase{"SaveRealFullDisk", TCommand::Save, TRefusal::RealFullDisk, "Disk full"},
        TFailedSaveCase{"SaveAsReadOnlyFolder", TCommand::SaveAs, TRefusal::ReadOnlyFolder,
                        "File access denied"},
        TFailedSaveCase{"SaveAsFullDisk", TCommand::SaveAs, TRefusal::FullDisk, "Disk full"},
        TFailedSaveCase{"SaveAsRealFullDisk", TCommand::SaveAs, TRefusal::RealFullDisk,
                        "Disk full"},
        TFailedSaveCase{"AutoSaveReadOnlyFolder", TCommand::AutoSave, TRefusal::ReadOnlyFolder,
                        "File access denied"},
        TFailedSaveCase{"AutoSaveFullDisk", TCommand::AutoSave, TRefusal::FullDisk, "Disk full"},
        TFailedSaveCase{"AutoSaveRealFullDisk", TCommand::AutoSave, TRefusal::RealFullDisk,
                        "Disk full"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
