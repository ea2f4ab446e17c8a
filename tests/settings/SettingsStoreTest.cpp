#include <algorithm>

#include "SettingsTestSupport.h"
#include "settings/FormSettings.h"
#include "settings/MigrateSettings.h"
#include "settings/SettingsStore.h"

namespace {

const std::string MainForm = "Software\\Vantorel\\Zabo\\1.90\\MainForm";

TRegValue BoolBinary(bool v) {
  return TRegValue::Binary(Le32(4) + Byte(v ? 1 : 0));
}

class SettingsStoreTest : public TSettingsTest {
 protected:
  TRegistry Reg{HivePath()};
};

// How a stored value reads through each getter.
TEST_F(SettingsStoreTest, StoredTypesConvertOnReading) {
  struct TCase {
    const char* What;
    TRegValue Stored;
    bool AsBool;
    std::int32_t AsInt;
    std::string AsString;
  };
  const std::vector<TCase> cases = {
      {"dword 0", TRegValue::DWord(0), false, 0, "0"},
      {"dword 7", TRegValue::DWord(7), true, 7, "7"},
      {"dword -13", TRegValue::DWord(0xFFFFFFF3u), true, -13, "-13"},
      {"binary true", BoolBinary(true), true, 1, "True"},
      {"binary false", BoolBinary(false), false, 0, "False"},
      {"string True", TRegValue::String("True"), true, 0, "True"},
      {"string true", TRegValue::String("true"), false, 0, "true"},
      {"string 42", TRegValue::String("42"), false, 42, "42"},
      {"string text", TRegValue::String("Courier New"), false, 0, "Courier New"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    auto decoded = DecodeSetting(c.Stored);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(SettingToBool(*decoded), c.AsBool);
    EXPECT_EQ(SettingToInt(*decoded), c.AsInt);
    EXPECT_EQ(SettingToString(*decoded), c.AsString);
  }
}

TEST_F(SettingsStoreTest, ValuesThatDoNotFitLeaveTheSettingAlone) {
  const std::vector<std::pair<const char*, TRegValue>> unfit = {
      {"UndoLimit", TRegValue::String("many")},                                // no number
      {"UndoLimit", TRegValue::Binary(std::string("\x07\0\0\0\0\0\0\0", 8))},  // a list
      {"UndoLimit", TRegValue::Binary(std::string("\x09\0\0\0\1", 5))},        // unknown tag
      {"ListAutoComplete", TRegValue::Binary(std::string("\x04\0\0\0", 4))},   // too short
      {"UndoLimit", TRegValue{11, "abcd"}},                                    // unknown type
  };
  for (std::size_t i = 0; i < unfit.size(); ++i) {
    const auto& [key, value] = unfit[i];
    SCOPED_TRACE(key);
    TRegistry reg(Dir.Path("unfit-" + std::to_string(i) + ".reg"));
    reg.WriteValue(MainForm, key, value);
    auto store = CreateMainFormStore(reg);
    store->SetInt("UndoLimit", 55);
    store->SetBool("ListAutoComplete", true);
    store->LoadSettings();
    EXPECT_EQ(store->GetInt("UndoLimit"), 55);
    EXPECT_TRUE(store->GetBool("ListAutoComplete"));
  }
}

TEST_F(SettingsStoreTest, FirstRunBooleansReadTheSameBeforeAndAfterTheStoreSaves) {
  WriteDefaults(Reg, 1);
  ASSERT_EQ(Reg.ReadValue(MainForm, "LowIcons"), TRegValue::DWord(0));
  ASSERT_EQ(Reg.ReadValue(MainForm, "ListAutoComplete"), TRegValue::DWord(1));

  auto store = CreateMainFormStore(Reg);
  store->SetBool("LowIcons", true);  // loading must overwrite this
  store->LoadSettings();
  EXPECT_FALSE(store->GetBool("LowIcons"));
  EXPECT_TRUE(store->GetBool("ListAutoComplete"));
  EXPECT_EQ(store->GetInt("Startup"), 0);
  EXPECT_FALSE(store->GetBool("AlwaysOnTop"));
  store->SaveSettings();

  TRegistry after(HivePath());
  EXPECT_EQ(after.ReadValue(MainForm, "LowIcons"), BoolBinary(false));
  EXPECT_EQ(after.ReadValue(MainForm, "ListAutoComplete"), BoolBinary(true));
  auto again = CreateMainFormStore(after);
  again->LoadSettings();
  EXPECT_FALSE(again->GetBool("LowIcons"));
  EXPECT_TRUE(again->GetBool("ListAutoComplete"));
}

// The first-run table and the store's declarations must agree on every default.
TEST_F(SettingsStoreTest, EveryNamedSettingReadsItsDefaultAfterFirstRun) {
  WriteDefaults(Reg, 1);
  auto store = CreateMainFormStore(Reg);
  for (const auto& [key, _] : MainFormNamedSettings()) store->SetString(key, "junk");
  store->LoadSettings();
  for (const auto& row : DefaultSettings) EXPECT_TRUE(store->IsDeclared(row.Key)) << row.Key;
  for (const auto& [key, declared] : MainFormNamedSettings()) {
    SCOPED_TRACE(key);
    bool written = std::any_of(DefaultSettings.begin(), DefaultSettings.end(),
                               [&](const TDefaultSetting& d) { return key == d.Key; });
    if (written)
      EXPECT_EQ(store->Value(key), declared);  // loaded, and in the declared type
    else
      EXPECT_EQ(store->GetString(key), "junk");  // nothing stored: the value stays
  }
  EXPECT_EQ(store->GetInt("ZaboTrayHotKey"), 24664);
  EXPECT_EQ(store->GetInt("GradientColor1"), 0x800000);
  EXPECT_EQ(store->GetString("ShortcutText1"), "TODO");
}

TEST_F(SettingsStoreTest, SettersChangeTheStoredType) {
  auto store = CreateMainFormStore(Reg);
  store->SetInt("LowIcons", 5);
  store->SetString("UndoLimit", "250");
  store->SetBool("ShortcutText2", true);
  EXPECT_TRUE(store->GetBool("LowIcons"));
  EXPECT_EQ(store->GetInt("UndoLimit"), 250);
  EXPECT_EQ(store->GetString("ShortcutText2"), "True");
  EXPECT_FALSE(Reg.ReadValue(MainForm, "LowIcons"));  // only in memory so far
  store->SaveSettings();
  EXPECT_EQ(Reg.ReadValue(MainForm, "LowIcons"), TRegValue::DWord(5));
  EXPECT_EQ(Reg.ReadValue(MainForm, "UndoLimit"), TRegValue::String("250"));
  EXPECT_EQ(Reg.ReadValue(MainForm, "ShortcutText2"), BoolBinary(true));
  EXPECT_EQ(Reg.ReadValue(MainForm, "ZaboTrayHotKey"), TRegValue::DWord(24664));
}

TEST_F(SettingsStoreTest, UndeclaredKeysAreRefused) {
  auto store = CreateMainFormStore(Reg);
  const ISettings& settings = *store;
  EXPECT_THROW(settings.GetBool("NoSuchKey"), ESettingError);
  EXPECT_THROW(store->GetInt("undolimit"), ESettingError);
  EXPECT_THROW(store->GetString("PageTree.Width"),
               ESettingError);  // a property, not a named setting
  EXPECT_THROW(store->SetBool("NoSuchKey", true), ESettingError);
  EXPECT_THROW(store->SetPropertyValue("PageTree.Height", 3), ESettingError);
  try {
    store->SetInt("NoSuchKey", 1);
  } catch (const ESettingError& e) {
    EXPECT_NE(std::string(e.what()).find("\"NoSuchKey\""), std::string::npos) << e.what();
  }
}

TEST_F(SettingsStoreTest, PropertiesLiveInSubkeysOfTheirPath) {
  std::string fontName = "Consolas";
  bool treeVisible = false;
  std::vector<std::string> history = {"first", "with, comma", "Žluť"};
  {
    auto store = CreateMainFormStore(Reg);
    store->BindString(
        "PageText.Font.Name", [&] { return fontName; },
        [&](const std::string& v) { fontName = v; });
    store->BindBool(
        "PageTree.Visible", [&] { return treeVisible; }, [&](bool v) { treeVisible = v; });
    store->BindStringList(
        "FindCombo.Items.Strings", [&] { return history; },
        [&](const std::vector<std::string>& v) { history = v; });
    store->SaveSettings();
  }
  TRegistry reg(HivePath());
  EXPECT_EQ(reg.ReadValue(MainForm + "\\PageText\\Font", "Name"), TRegValue::String("Consolas"));
  EXPECT_EQ(reg.ReadValue(MainForm + "\\PageTree", "Visible"), TRegValue::String("False"));
  EXPECT_EQ(reg.ReadValue(MainForm + "\\PageTree\\Font", "Height"), TRegValue::DWord(0xFFFFFFF5u));
  EXPECT_EQ(reg.ReadValue(MainForm + "\\OpenDlg", "FilterIndex"), TRegValue::DWord(1));
  EXPECT_EQ(reg.ReadValue(MainForm + "\\FileAssociations", "CheckOnAppStart"),
            TRegValue::String("True"));

  // Loading hands the values to controls bound before and after it.
  fontName.clear();
  treeVisible = true;
  std::vector<std::string> loadedHistory;
  auto store = CreateMainFormStore(reg);
  store->BindString(
      "PageText.Font.Name", [&] { return fontName; }, [&](const std::string& v) { fontName = v; });
  store->LoadSettings();
  store->BindBool(
      "PageTree.Visible", [&] { return treeVisible; }, [&](bool v) { treeVisible = v; });
  store->BindStringList(
      "FindCombo.Items.Strings", [&] { return loadedHistory; },
      [&](const std::vector<std::string>& v) { loadedHistory = v; });
  EXPECT_EQ(fontName, "Consolas");
  EXPECT_FALSE(treeVisible);
  EXPECT_EQ(loadedHistory, history);
  EXPECT_EQ(SettingToInt(store->PropertyValue("PageTree.Width")),
            200);  // nothing stored, design value
}

TEST_F(SettingsStoreTest, DialogStoresKeepTheirOwnKeys) {
  {
    auto print = CreatePrintFormStore(Reg);
    auto options = CreateOptionsFormStore(Reg);
    print->SetPropertyValue("TopMarginUpDown.Position", 35);
    options->SetPropertyValue("ColorDlg.CustomColors.Strings",
                              std::vector<std::string>{"ColorA=FFFFFF"});
    print->BindPlacement([] {
      return TWindowPlacement{{10, 20, 300, 200}, TWindowState::Maximized, 1024, 768};
    });
    print->SaveSettings();
    options->SaveSettings();
  }
  const std::string printKey = "Software\\Vantorel\\Zabo\\1.90\\PrintForm";
  TRegistry reg(HivePath());
  EXPECT_EQ(reg.ReadValue(printKey + "\\TopMarginUpDown", "Position"), TRegValue::DWord(35));
  EXPECT_EQ(reg.ReadValue(printKey + "\\CopyCountUpDown", "Position"), TRegValue::DWord(1));
  EXPECT_EQ(reg.ValueNames(printKey), (std::vector<std::string>{"Left", "ScreenRes", "Top"}));
  EXPECT_EQ(reg.ReadValue(printKey, "ScreenRes"), TRegValue::String("1024x768"));
  EXPECT_EQ(reg.ValueNames("Software\\Vantorel\\Zabo\\1.90\\OptionsForm"),
            std::vector<std::string>{});

  auto options = CreateOptionsFormStore(reg);
  options->LoadSettings();
  EXPECT_EQ(
      std::get<std::vector<std::string>>(options->PropertyValue("ColorDlg.CustomColors.Strings")),
      std::vector<std::string>{"ColorA=FFFFFF"});
  EXPECT_EQ(SettingToInt(options->PropertyValue("OpenPictureDlg.FilterIndex")), 7);
}

// Another program's newer value of a setting this window left unchanged survives its save.
TEST_F(SettingsStoreTest, SavingKeepsOtherWritersChangesToUntouchedSettings) {
  auto store = CreateMainFormStore(Reg);
  store->SaveSettings();

  TRegistry other(HivePath());
  other.WriteValue(MainForm, "UndoLimit", TRegValue::DWord(7));
  other.Flush();

  store->SetString("ShortcutText3", "mine");
  store->SaveSettings();
  TRegistry after(HivePath());
  EXPECT_EQ(after.ReadValue(MainForm, "UndoLimit"), TRegValue::DWord(7));
  EXPECT_EQ(after.ReadValue(MainForm, "ShortcutText3"), TRegValue::String("mine"));
}

TEST_F(SettingsStoreTest, SavingIntoAnUnwritableFolderReportsAndKeepsValues) {
  WriteText(Dir.Path("file"), "x");
  TRegistry reg(Dir.Path("file/zabo/registry.reg"));
  auto store = CreateMainFormStore(reg);
  store->SetInt("UndoLimit", 42);
  EXPECT_THROW(store->SaveSettings(), ERegistryError);
  EXPECT_EQ(store->GetInt("UndoLimit"), 42);
}

}  // namespace
