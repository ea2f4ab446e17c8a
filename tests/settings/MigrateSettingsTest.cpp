#include "SettingsTestSupport.h"
#include "settings/MigrateSettings.h"

namespace {

const std::string Current = "Software\\Vantorel\\Zabo\\1.90";
const std::string MainForm = Current + "\\MainForm";
const std::string StartMenuQuestion = "Chcete umístit zástupce programu Zabo do nabídky aplikací?";
const std::string DesktopQuestion = "Chcete umístit zástupce programu Zabo na pracovní plochu?";
constexpr auto Yes = TMsgResult::Yes;
constexpr auto No = TMsgResult::No;

std::string TakeOverQuestion(const std::string& v) {
  return "V registrech bylo nalezeno nastavení programu Zabo verze " + v +
         ". Chcete toto nastavení použít jako výchozí i pro verzi 1.90?";
}
std::string DeleteQuestion(const std::string& v) {
  return "Chcete smazat nastavení verze " + v + " z registrů?";
}

class MigrateSettingsTest : public TSettingsTest {
 protected:
  // Settings of an earlier version, as that version left them.
  void Earlier(const std::string& key, std::int32_t undoLimit) {
    Reg.WriteValue("Software\\" + key + "\\MainForm", "UndoLimit", TRegValue::DWord(undoLimit));
    Reg.WriteValue("Software\\" + key + "\\MainForm", "LowIcons", TRegValue::DWord(1));
    Reg.WriteValue("Software\\" + key + "\\StandardBar", "Rev", TRegValue::DWord(2));
    Reg.Flush();
  }
  void Migrate(std::deque<TMsgResult> answers) {
    Prompts.Answers = std::move(answers);
    Prompts.FailWhenUnscripted = true;
    MigrateSettings(Reg, Prompts, Target);
    EXPECT_TRUE(Prompts.Answers.empty()) << "questions left unasked";
  }
  std::optional<TRegValue> OnDisk(const std::string& key, const std::string& name) {
    return TRegistry(HivePath()).ReadValue(key, name);
  }

  TRegistry Reg{HivePath()};
  TScriptedPrompts Prompts;
  TShortcutTarget Target{Dir.Path("opt/zabo/zabo"), "zabo"};
};

TEST_F(MigrateSettingsTest, NothingFoundWritesEveryDefault) {
  Migrate({No, No});
  EXPECT_EQ(Prompts.Texts(), (std::vector<std::string>{StartMenuQuestion, DesktopQuestion}));
  for (const auto& q : Prompts.Asked) {
    EXPECT_EQ(q.Caption, "Zabo");
    EXPECT_EQ(q.Icon, TMsgIcon::Question);
    EXPECT_EQ(q.Buttons, TMsgButtons::YesNo);
  }
  TRegistry disk(HivePath());
  EXPECT_EQ(disk.ValueNames(MainForm).size(), 21u);
  EXPECT_EQ(disk.ReadValue(MainForm, "LowIcons"), TRegValue::DWord(0));
  EXPECT_EQ(disk.ReadValue(MainForm, "ListAutoComplete"), TRegValue::DWord(1));
  EXPECT_EQ(disk.ReadValue(MainForm, "ZaboTrayHotKey"), TRegValue::DWord(24664));
  EXPECT_EQ(disk.ReadValue(MainForm, "GradientColor1"), TRegValue::DWord(8388608));
  EXPECT_EQ(disk.ReadValue(MainForm, "ShortcutText1"), TRegValue::String("TODO"));
  EXPECT_EQ(disk.ReadValue(MainForm, "ShortcutText5"), TRegValue::String(""));
}

TEST_F(MigrateSettingsTest, TakingOverCopiesTheTreeThenWritesTheTailOfTheDefaults) {
  Earlier("Vantorel\\Zabo\\1.72", 5);
  Migrate({Yes, No, No, No});
  EXPECT_EQ(Prompts.Texts(),
            (std::vector<std::string>{TakeOverQuestion("1.72"), DeleteQuestion("1.72"),
                                      StartMenuQuestion, DesktopQuestion}));
  EXPECT_EQ(OnDisk(MainForm, "UndoLimit"), TRegValue::DWord(100));  // row 8 overwrites
  EXPECT_EQ(OnDisk(MainForm, "LowIcons"),
            TRegValue::DWord(1));                    // row 1 not written: the copy stays
  EXPECT_FALSE(OnDisk(MainForm, "ZaboTrayHotKey"));  // row 7: not written, not copied
  EXPECT_EQ(OnDisk(MainForm, "ResetUndoAfterSave"), TRegValue::DWord(0));
  EXPECT_EQ(OnDisk(Current + "\\StandardBar", "Rev"), TRegValue::DWord(2));
  EXPECT_EQ(OnDisk("Software\\Vantorel\\Zabo\\1.72\\MainForm", "UndoLimit"), TRegValue::DWord(5));
}

TEST_F(MigrateSettingsTest, TakingOverAndDeletingRemovesTheOldTree) {
  Earlier("Kestrova\\Zabo\\1.00", 5);
  Migrate({Yes, Yes, No, No});
  EXPECT_EQ(Prompts.Texts()[0], TakeOverQuestion("1.00"));
  TRegistry disk(HivePath());
  EXPECT_FALSE(disk.KeyExists("Software\\Kestrova\\Zabo\\1.00"));
  EXPECT_EQ(disk.ReadValue(MainForm, "LowIcons"), TRegValue::DWord(0));  // row 1 onwards for 1.00
  EXPECT_EQ(disk.ReadValue(Current + "\\StandardBar", "Rev"), TRegValue::DWord(2));
}

TEST_F(MigrateSettingsTest, OnlyTheNewestEarlierVersionIsOffered) {
  Earlier("Vantorel\\Zabo\\1.60", 6);
  Earlier("Vantorel\\Zabo\\1.80", 8);
  Migrate({Yes, No, No, No});
  EXPECT_EQ(Prompts.Texts()[0], TakeOverQuestion("1.80"));
  EXPECT_EQ(OnDisk(MainForm, "UndoLimit"), TRegValue::DWord(8));  // 1.80 starts at row 9
  EXPECT_EQ(OnDisk(MainForm, "ShortcutText5"), TRegValue::String(""));
}

TEST_F(MigrateSettingsTest, DecliningWritesAllDefaultsAndLeavesTheOldKey) {
  Earlier("Vantorel\\Zabo\\1.72", 5);
  Migrate({No, No, No});
  EXPECT_EQ(Prompts.Texts()[0], TakeOverQuestion("1.72"));
  TRegistry disk(HivePath());
  EXPECT_EQ(disk.ValueNames(MainForm).size(), 21u);
  EXPECT_FALSE(disk.KeyExists(Current + "\\StandardBar"));
  EXPECT_EQ(disk.ReadValue("Software\\Vantorel\\Zabo\\1.72\\MainForm", "UndoLimit"),
            TRegValue::DWord(5));
}

TEST_F(MigrateSettingsTest, ThisVersionPresentAsksNothing) {
  Reg.WriteValue(MainForm, "UndoLimit", TRegValue::DWord(3));
  Earlier("Vantorel\\Zabo\\1.80", 8);
  std::string before = ReadBytes(HivePath());
  Migrate({});
  EXPECT_TRUE(Prompts.Asked.empty());
  EXPECT_EQ(ReadBytes(HivePath()), before);
}

TEST_F(MigrateSettingsTest, UnwritableConfigEndsTheStepQuietly) {
  WriteText(Dir.Path("blocker"), "x");
  TRegistry reg(Dir.Path("blocker/zabo/registry.reg"));
  Prompts.Answers = {};
  EXPECT_NO_THROW(MigrateSettings(reg, Prompts, Target));
  EXPECT_TRUE(Prompts.Asked.empty());  // the shortcut questions are skipped too
}

class ShortcutTest : public MigrateSettingsTest {
 protected:
  std::string Home() const { return Dir.Path("home"); }
};

TEST_F(ShortcutTest, EntriesStartTheProgramInItsFolder) {
  std::filesystem::create_directories(Home() + "/Desktop");
  Migrate({Yes, Yes});
  for (const std::string& file :
       {Home() + "/.local/share/applications/zabo.desktop", Home() + "/Desktop/zabo.desktop"}) {
    SCOPED_TRACE(file);
    std::string entry = ReadBytes(file);
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    for (std::string line :
         {"Type=Application", "Name=Zabo", "Comment=Poznámkový blok: skupiny stránek s texty",
          "Categories=Office;", "Icon=zabo"})
      EXPECT_NE(entry.find("\n" + line + "\n"), std::string::npos) << line;
    EXPECT_NE(entry.find("\nExec=\"" + Target.ProgramPath + "\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nPath=" + Dir.Path("opt/zabo") + "\n"), std::string::npos) << entry;
    EXPECT_TRUE((std::filesystem::status(file).permissions() &
                 std::filesystem::perms::owner_exec) != std::filesystem::perms::none);
  }
}

TEST_F(ShortcutTest, ProgramPathIsQuotedForExec) {
  TShortcutTarget odd{"/opt/my apps/za$bo\\\"%", "/opt/my apps/zabo.png"};
  CreateShellLink(Dir.Path("odd.desktop"), odd, "Zabo");
  std::string entry = ReadBytes(Dir.Path("odd.desktop"));
  // Inside quotes $, \ and " take a backslash and % doubles; then each backslash is doubled again.
  EXPECT_NE(entry.find("\nExec=\"/opt/my apps/za\\\\$bo\\\\\\\\\\\\\"%%\"\n"), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("\nPath=/opt/my apps\n"), std::string::npos) << entry;
}

TEST_F(ShortcutTest, DesktopFolderComesFromUserDirs) {
  WriteText(Home() + "/.config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Plocha\"\n");
  std::filesystem::create_directories(Home() + "/Plocha");
  EXPECT_EQ(ShellFolderPath("Desktop"), Home() + "/Plocha");
  EXPECT_EQ(ShellFolderPath("Programs"), Home() + "/.local/share/applications");
  Env.Set("XDG_DATA_HOME", Dir.Path("data"));
  EXPECT_EQ(ShellFolderPath("Programs"), Dir.Path("data/applications"));
  Migrate({No, Yes});
  EXPECT_TRUE(std::filesystem::exists(Home() + "/Plocha/zabo.desktop"));
  EXPECT_FALSE(std::filesystem::exists(Dir.Path("data/applications/zabo.desktop")));
}

TEST_F(ShortcutTest, FailureEndsTheStepWithoutTheSecondQuestion) {
  Env.Set("HOME", std::nullopt);
  try {
    ShellFolderPath("Programs");
    ADD_FAILURE() << "no home, yet a folder";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Nemůžu v registrech najít cestu k systémové složce \"Programs\".");
  }
  Migrate({Yes});
  EXPECT_EQ(Prompts.Texts(), std::vector<std::string>{StartMenuQuestion});
  EXPECT_EQ(TRegistry(HivePath()).ValueNames(MainForm).size(), 21u);  // the defaults went in first
}

TEST_F(ShortcutTest, AnInstalledProgramIsOnlyOfferedTheDesktopShortcut) {
  std::filesystem::create_directories(Dir.Path("usr/bin"));
  Target.ProgramPath = Dir.Path("usr/bin/zabo");
  WriteText(Dir.Path("usr/share/applications/zabo.desktop"), "[Desktop Entry]\n");
  std::filesystem::create_directories(Home() + "/Desktop");
  Migrate({Yes});
  EXPECT_EQ(Prompts.Texts(), std::vector<std::string>{DesktopQuestion});
  EXPECT_TRUE(std::filesystem::exists(Home() + "/Desktop/zabo.desktop"));
  EXPECT_FALSE(std::filesystem::exists(Home() + "/.local/share/applications/zabo.desktop"));
}

TEST_F(ShortcutTest, MissingDesktopFolderFailsQuietly) {
  Migrate({Yes, Yes});
  EXPECT_TRUE(std::filesystem::exists(Home() + "/.local/share/applications/zabo.desktop"));
  EXPECT_FALSE(std::filesystem::exists(Home() + "/Desktop"));
}

}  // namespace
