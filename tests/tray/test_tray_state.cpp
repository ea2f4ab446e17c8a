// ZaboTray's decisions without a window: hot key codes, the menu, the registry values it reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

#include "common/CommaText.h"
#include "common/CommonConsts.h"
#include "core/Cp1250.h"
#include "platform/Registry.h"
#include "tray/PortalHotKey.h"
#include "tray/TrayApp.h"
#include "tray/TrayState.h"
#include "tray/KeySyms.h"
#include "tray/X11HotKey.h"

namespace {

struct THotKeyCase {
  std::int32_t Code;
  int Modifiers;
  int VirtualKey;
  std::uint32_t KeySym;  // what the X11 grab looks for
};

TEST(TrayHotKey, DecodesCodesIntoModifiersKeyAndKeySym) {
  const THotKeyCase cases[] = {
      {0x6058, Tray::ModControl | Tray::ModShift, 0x58, 'x'},  // Ctrl+Shift+X, the default
      {0x8041, Tray::ModAlt, 0x41, 'a'},                        // Alt+A
      {0, 0, 0, 0},                                             // none
      {0x2000 | 0x70, Tray::ModShift, 0x70, 0xffbe},            // Shift+F1
      {0xE000 | 0x60, 7, 0x60, 0xffb0},                         // all three + keypad 0
      {0x4000 | 0x6A, Tray::ModControl, 0x6A, 0xffaa},          // keypad *
      {0x4000 | 0xBC, Tray::ModControl, 0xBC, ','},
      {0x4000 | 0x2E, Tray::ModControl, 0x2E, 0xffff},          // Delete
      {0x4000 | 0x07, Tray::ModControl, 0x07, 0},               // not a key of the table
  };
  for (const THotKeyCase& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(Tray::HotKeyModifiers(c.Code), c.Modifiers);
    EXPECT_EQ(Tray::HotKeyVirtualKey(c.Code), c.VirtualKey);
    EXPECT_EQ(KeySymOfVirtualKey(Tray::HotKeyVirtualKey(c.Code)), c.KeySym);
  }
}

// The portal is handed the key as freedesktop.org's shortcut format for the GlobalShortcuts
// portal writes a trigger (modifiers in capitals, the key by its keysym name); the user reads it
// as the toolkit writes it.
TEST(TrayHotKey, NamesTheKeyForThePortalAndForTheUser) {
  struct TCase {
    std::int32_t Code;
    const char* Trigger;
    const char* Label;
  };
  const TCase cases[] = {
      {0x6058, "CTRL+SHIFT+x", "Ctrl+Shift+X"},
      {0x8041, "ALT+a", "Alt+A"},
      {0xE000 | 0x74, "CTRL+ALT+SHIFT+F5", "Ctrl+Alt+Shift+F5"},
      {0x4000 | 0x61, "CTRL+KP_1", "Ctrl+Num+1"},
      {0x4000 | 0x6B, "CTRL+KP_Add", "Ctrl+Num++"},
      {0x8000 | 0x22, "ALT+Page_Down", "Alt+PgDown"},
      {0x4000 | 0xBA, "CTRL+semicolon", "Ctrl+;"},
      {0x4000 | 0x20, "CTRL+space", "Ctrl+Space"},
      {0x4000 | 0x35, "CTRL+5", "Ctrl+5"},
      {0, "", ""},
      {0x4000 | 0x07, "", ""},     // not a key of the table
      {0x10000 | 0x58, "", ""},    // a bit no modifier has
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(PortalTrigger(c.Code).toStdString(), c.Trigger) << c.Code;
    EXPECT_EQ(HotKeyLabel(c.Code).toStdString(), c.Label) << c.Code;
  }
}

// The one line on standard error: the way and the key, or why there is none and what to do.
TEST(TrayHotKey, ChoiceLineTellsTheWayOrHowToBindTheCommand) {
  const std::string grab = TTrayApp::ChoiceLine(THotKeyWay::X11Grab, 0x6058, {});
  EXPECT_NE(grab.find("Ctrl+Shift+X"), std::string::npos) << grab;
  EXPECT_NE(grab.find("X11 key grab"), std::string::npos) << grab;
  const std::string portal = TTrayApp::ChoiceLine(THotKeyWay::Portal, 0x8041, {});
  EXPECT_NE(portal.find("Alt+A"), std::string::npos) << portal;
  EXPECT_NE(portal.find("portal"), std::string::npos) << portal;
  const std::string none = TTrayApp::ChoiceLine(THotKeyWay::None, 0x6058, "no X11 session");
  EXPECT_NE(none.find("(no X11 session)"), std::string::npos) << none;
  EXPECT_NE(none.find("\"zabotray --menu\""), std::string::npos) << none;
  for (const std::string& line : {grab, portal, none}) {
    EXPECT_EQ(line.rfind("zabotray: ", 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  }
}

TEST(TrayMenuItems, HoldsTheFixedItemsAroundTheRecentFiles) {
  auto empty = Tray::TrayMenuItems({});
  ASSERT_EQ(empty.size(), 5u);
  EXPECT_EQ(empty[0].Id, 1000);
  EXPECT_EQ(empty[0].Caption, "Spustit &Zabo");
  EXPECT_TRUE(empty[0].Default);
  EXPECT_TRUE(empty[1].Separator);
  EXPECT_TRUE(empty[2].Separator);  // with no recent files the separators follow each other
  EXPECT_EQ(empty[2].Id, 1002);
  EXPECT_EQ(empty[3].Caption, "&Možnosti...");
  EXPECT_EQ(empty[3].Id, 1003);
  EXPECT_EQ(empty[4].Caption, "&Konec");
  EXPECT_EQ(empty[4].Id, 1004);

  const std::vector<std::string> files = {"/home/a/one.zbd", "/home/a/my notes, old.zbd",
                                          "/home/a/Žluťoučký kůň.zbd"};
  auto items = Tray::TrayMenuItems(files);
  ASSERT_EQ(items.size(), 8u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[2 + i].Id, i);
    EXPECT_EQ(items[2 + i].Caption, "&" + std::to_string(i) + " " + files[i]);
    EXPECT_FALSE(items[2 + i].Default);
  }
  EXPECT_EQ(items[5].Id, 1002);
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](auto& i) { return i.Default; }), 1);
}

TEST(TrayMenuItems, EachCommandStartsZaboWithItsArguments) {
  const std::vector<std::string> files = {"/a/one.zbd", "/a/two, three.zbd", "/a/four.zbd"};
  using Args = std::vector<std::string>;
  EXPECT_EQ(Tray::ZaboArguments(1000, files), Args{});
  EXPECT_EQ(Tray::ZaboArguments(1, files), Args{"/a/two, three.zbd"});
  EXPECT_EQ(Tray::ZaboArguments(1003, files), Args{"-zabotrayoptions"});
  EXPECT_EQ(Tray::ZaboArguments(1004, files), std::nullopt);
  EXPECT_EQ(Tray::ZaboArguments(3, files), std::nullopt);
  EXPECT_EQ(Tray::ZaboArguments(-1, files), std::nullopt);
}

TEST(TrayProgramFolder, IsTheFolderOfTheTrayProgram) {
  EXPECT_EQ(Tray::ProgramFolderOf("/opt/my apps/zabotray"), "/opt/my apps");
  EXPECT_EQ(Tray::MainProgramPathOf("/opt/my apps"), "/opt/my apps/zabo");
  EXPECT_EQ(Tray::ProgramFolderOf("/zabotray"), "/");
  EXPECT_EQ(Tray::MainProgramPathOf("/"), "/zabo");
}

class TrayRegistry : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  std::string File() const { return QDir(Dir.path()).filePath("registry.reg").toStdString(); }
  void Write(const char* name, TRegValue value) {
    TRegistry reg(File());
    reg.WriteValue(CommonConsts::MainFormKey, name, std::move(value));
    reg.Flush();
  }
  QTemporaryDir Dir;
};

TEST_F(TrayRegistry, MissingKeyGivesNoFilesAndTheDefaultKeyAndCreatesNothing) {
  {
    TRegistry reg(File());
    EXPECT_TRUE(Tray::LoadRecentFiles(reg).empty());
    EXPECT_EQ(Tray::LoadHotKey(reg), 24664);
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(File())));
}

TEST_F(TrayRegistry, MissingValuesInAnExistingKey) {
  Write("Other", TRegValue::DWord(1));
  TRegistry reg(File());
  EXPECT_TRUE(Tray::LoadRecentFiles(reg).empty());
  EXPECT_EQ(Tray::LoadHotKey(reg), 24664);
}

TEST_F(TrayRegistry, ReadsRecentFilesAfterTheHeadWhateverItSays) {
  const std::vector<std::string> files = {"/home/a/my notes, old.zbd", "/home/a/Žluťoučký.zbd",
                                          "/x/\"quoted\".zbd"};
  std::vector<std::string> cp;
  for (const auto& f : files) cp.push_back(Utf8ToCp1250(f));
  // A head the tray does not look at: any tag and length.
  Write(CommonConsts::RecentFilesValue,
        TRegValue::Binary(std::string("\x99\x99\x99\x99\0\0\0\0", 8) + EncodeCommaText(cp)));
  Write(CommonConsts::HotKeyValue, TRegValue::DWord(0x8041));
  TRegistry reg(File());
  EXPECT_EQ(Tray::LoadRecentFiles(reg), files);
  EXPECT_EQ(Tray::LoadHotKey(reg), 0x8041);
}

TEST_F(TrayRegistry, ShortOrWrongValuesFallBack) {
  struct TCase {
    std::string Bytes;
    std::size_t Files;
  };
  const TCase cases[] = {{"", 0}, {std::string("\7\0\0", 3), 0}, {std::string(8, '\0'), 0},
                         {std::string(8, '\0') + "a", 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bytes.size());
    Write(CommonConsts::RecentFilesValue, TRegValue::Binary(c.Bytes));
    TRegistry reg(File());
    EXPECT_EQ(Tray::LoadRecentFiles(reg).size(), c.Files);
  }
  Write(CommonConsts::HotKeyValue, TRegValue::String("32833"));
  TRegistry reg(File());
  EXPECT_EQ(Tray::LoadHotKey(reg), 24664);
}

}  // namespace
