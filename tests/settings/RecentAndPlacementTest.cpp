/*
 * Tests the main form's settings store in two areas: the recent-files list and window placement.
 * Recent files are added through AddRecent, trimmed and encoded only on SaveSettings, and checked
 * by a second store that runs LoadSettings over the same registry. Placement is tested in two
 * ways. TUserSize and RestorePlacement are driven as plain functions over tables of cases. The
 * store itself is also tested: a callback bound with BindPlacement supplies the window's placement
 * when settings are saved.
 */
#include <climits>

#include "SettingsTestSupport.h"
#include "settings/FormSettings.h"
#include "settings/SettingsStore.h"

namespace {

const std::string MainForm = "Software\\Vantorel\\Zabo\\1.90\\MainForm";

class RecentFilesTest : public TSettingsTest {
 protected:
  // A file that exists, so the menu keeps it.
  std::string File(const std::string& name) {
    std::string path = Dir.Path("docs/" + name);
    WriteText(path, "x");
    return path;
  }
  // Splits the stored MRUList binary value into its first 8 bytes, a header, and the text after
  // them. A missing or non-binary value fails the check and yields an empty list.
  std::vector<std::string> StoredText() {
    auto raw = Reg.ReadValue(MainForm, "MRUList");
    EXPECT_TRUE(raw && raw->Is(TRegType::Binary));
    return raw ? std::vector<std::string>{raw->Data.substr(0, 8), raw->Data.substr(8)}
               : std::vector<std::string>{};
  }
  // Every store in these tests is created over this one registry object, which is opened on the
  // fixture's hive file.
  TRegistry Reg{HivePath()};
};

TEST_F(RecentFilesTest, SamePathInOtherCaseMovesToTheHead) {
  std::string lower = File("a.zbd"), upper = File("A.ZBD"), other = File("b.zbd");
  auto store = CreateMainFormStore(Reg);
  store->AddRecent(lower);
  store->AddRecent(other);
  // A path equal to an earlier one except for case replaces it at the head, spelled as last added.
  // Adding lower, then other, then upper leaves {upper, other}.
  store->AddRecent(upper);
  EXPECT_EQ(store->RecentFiles(), (std::vector<std::string>{upper, other}));
  EXPECT_EQ(store->RecentFile(0), upper);
  // Indices outside 0..RecentCount()-1, here 2 and -1, give an empty string rather than failing.
  EXPECT_EQ(store->RecentFile(2), "");
  EXPECT_EQ(store->RecentFile(-1), "");
}

TEST_F(RecentFilesTest, ListIsCutToNineOnlyWhenSaved) {
  auto store = CreateMainFormStore(Reg);
  std::vector<std::string> files;
  for (int i = 1; i <= 10; ++i) files.push_back(File("f" + std::to_string(i) + ".zbd"));
  for (const auto& f : files) store->AddRecent(f);
  // In memory all ten are kept, newest first, while the menu already shows only nine.
  EXPECT_EQ(store->RecentCount(), 10);
  EXPECT_EQ(store->RecentFile(0), files[9]);
  EXPECT_EQ(store->RecentMenu().size(), 9u);
  // Saving trims the in-memory list to nine as well as the stored one.
  store->SaveSettings();
  EXPECT_EQ(store->RecentCount(), 9);

  auto again = CreateMainFormStore(Reg);
  again->LoadSettings();
  ASSERT_EQ(again->RecentCount(), 9);
  EXPECT_EQ(again->RecentFile(0), files[9]);
  // Ten were added, so the order runs from files[9] at index 0 down to files[1] at index 8.
  EXPECT_EQ(again->RecentFile(8), files[1]);  // files[0], the oldest, is gone
}

TEST_F(RecentFilesTest, StoredAsTaggedCommaTextInCodePage1250) {
  std::string comma = File("a,b.zbd"), czech = File("žluť.zbd");
  auto store = CreateMainFormStore(Reg);
  store->AddRecent(czech);
  store->AddRecent(comma);
  store->SaveSettings();

  auto parts = StoredText();
  ASSERT_EQ(parts.size(), 2u);
  // Expected stored spelling of the second path, as code page 1250 bytes rather than UTF-8.
  std::string czechCp = Dir.Path("docs/\x9Elu\x9D.zbd");
  // Entries are newest first and comma-separated. Only the name that contains a comma is quoted,
  // so the comma inside it cannot split the entry.
  std::string text = "\"" + comma + "\"," + czechCp;
  EXPECT_EQ(parts[1], text);
  // The 8-byte header is two little-endian 32-bit integers: a 7, then the length of the text in
  // bytes.
  EXPECT_EQ(parts[0], Le32(7) + Le32(static_cast<std::int32_t>(text.size())));

  auto again = CreateMainFormStore(Reg);
  again->LoadSettings();
  // Loading converts the text back to the original UTF-8 paths, in the same order.
  EXPECT_EQ(again->RecentFiles(), (std::vector<std::string>{comma, czech}));
}

TEST_F(RecentFilesTest, PathsCodePage1250CannotSpellAreLeftOutOfTheStoredList) {
  std::string plain = File("plain.zbd"), foreign = File("日本.zbd");
  auto store = CreateMainFormStore(Reg);
  store->AddRecent(plain);
  store->AddRecent(foreign);
  store->SaveSettings();
  auto again = CreateMainFormStore(Reg);
  again->LoadSettings();
  // The path with characters outside code page 1250 is dropped on save, so only the plain one
  // comes back.
  EXPECT_EQ(again->RecentFiles(), std::vector<std::string>{plain});
}

TEST_F(RecentFilesTest, MenuDropsFilesThatNoLongerExist) {
  std::string kept = File("kept.zbd"), gone = File("gone.zbd");
  auto store = CreateMainFormStore(Reg);
  int rebuilt = 0;
  // Counts notifications. Each AddRecent of an existing file fires one, so two adds give 2.
  store->OnRecentMenuChanged = [&] { ++rebuilt; };
  store->AddRecent(gone);
  store->AddRecent(kept);
  EXPECT_EQ(rebuilt, 2);
  store->SaveSettings();
  // The file is deleted after saving, so the stored list still names it and only loading and menu
  // building find it missing.
  std::filesystem::remove(gone);

  auto again = CreateMainFormStore(Reg);
  again->LoadSettings();
  // Each entry holds the label "&1 " plus the path, the path itself, and the number 1.
  EXPECT_EQ(again->RecentMenu(), (std::vector<TRecentMenuEntry>{{"&1 " + kept, kept, 1}}));
  // Loading drops the missing file from the list itself, not only from the menu.
  EXPECT_EQ(again->RecentCount(), 1);

  // A path that does not exist is not added at all.
  again->AddRecent(Dir.Path("docs/never-existed.zbd"));
  EXPECT_EQ(again->RecentFiles(), std::vector<std::string>{kept});
}

TEST_F(RecentFilesTest, DamagedListLeavesTheListAlone) {
  // The header claims a text length of 255 bytes, but only the three bytes "abc" follow it.
  Reg.WriteValue(MainForm, "MRUList",
                 TRegValue::Binary(std::string("\x07\0\0\0\xFF\0\0\0abc", 11)));
  std::string kept = File("kept.zbd");
  auto store = CreateMainFormStore(Reg);
  store->AddRecent(kept);
  // Loading a value that does not parse keeps the list already in memory instead of clearing it.
  store->LoadSettings();
  EXPECT_EQ(store->RecentFiles(), std::vector<std::string>{kept});
}

// ---- placement ----

// What a closing window stores as its size where tiling is possible: the last size it had while
// normal and not filling the screen's free area across or down.
TEST(Placement, UserSizeSkipsTilesAndOtherStates) {
  struct TStep {
    int W, H;
    bool Normal;
  };
  struct TCase {
    const char* What;
    std::vector<TStep> Steps;
    TRect Expected;  // width and height only; 0 when none is known
  };
  // Free area passed to every Resized call. The thresholds the cases probe are nine tenths of it:
  // 1280*0.9 = 1152 across and 800*0.9 = 720 down.
  const int FreeW = 1280, FreeH = 800;
  // 1151x719 stays under both thresholds and is kept. A width from 1152 or a height from 720
  // counts as tiled whatever the other side is: 1276x749, 638x760 and 1280x396 all are. A
  // non-normal step is skipped, and a later floating size replaces the remembered one.
  const std::vector<TCase> cases = {
      {"a floating size is taken", {{900, 600, true}}, {0, 0, 900, 600}},
      {"the last floating size wins", {{900, 600, true}, {700, 500, true}}, {0, 0, 700, 500}},
      {"a lone tile (bar and title off the height) keeps the size before",
       {{900, 600, true}, {1276, 749, true}},
       {0, 0, 900, 600}},
      {"a half tile, full height", {{900, 600, true}, {638, 760, true}}, {0, 0, 900, 600}},
      {"a half tile, full width", {{900, 600, true}, {1280, 396, true}}, {0, 0, 900, 600}},
      {"maximized is not normal", {{900, 600, true}, {1100, 700, false}}, {0, 0, 900, 600}},
      {"only ever tiled: none", {{1276, 749, true}}, {0, 0, 0, 0}},
      {"floating again after the tile", {{1276, 749, true}, {800, 500, true}}, {0, 0, 800, 500}},
      {"just under nine tenths is the user's", {{1151, 719, true}}, {0, 0, 1151, 719}},
      {"nine tenths across looks tiled", {{1152, 300, true}}, {0, 0, 0, 0}},
      {"an empty size is none", {{0, 0, true}}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TUserSize size;
    // Steps are fed in order; the size holds the last one that was accepted.
    for (const TStep& step : c.Steps) size.Resized(step.W, step.H, step.Normal, FreeW, FreeH);
    EXPECT_EQ((TRect{0, 0, size.Width, size.Height}), c.Expected) << c.What;
    // Known() is true exactly when a nonzero width was recorded.
    EXPECT_EQ(size.Known(), c.Expected.Width > 0) << c.What;
  }
  // A screen that reports no free area tiles nothing.
  TUserSize size;
  // A zero free area switches the tiling test off, so even 1280x800 is kept as a known size.
  size.Resized(1280, 800, true, 0, 0);
  EXPECT_TRUE(size.Known());
}

TEST(Placement, RestoreFollowsStoredValuesAndScreen) {
  struct TCase {
    const char* What;
    TStoredPlacement Stored;
    int W, H;
    bool Centred;
    TRestoredPlacement Expected;
  };
  // Current bounds of the window. They are used where nothing is stored, as in the empty
  // TStoredPlacement cases, and for a -1 field: top -1 comes back as the current 40.
  const TRect current{30, 40, 500, 400};
  // On 800x600, left 1000 is pulled to 800-400=400 and top 700 to 600-300=300. A window wider than
  // the screen goes to 0. On the same 1280 screen, left 1270 comes back only to 1260, and in the
  // 1024x768 position-only case 2000,900 becomes 1004,748: 20 short of each edge. Left -50 becomes
  // 0, while an INT_MIN size is passed through unchanged.
  const std::vector<TCase> cases = {
      {"saved at 1280x1024, shown on 800x600",
       {1000, 700, 400, 300, "1280x1024", 0, true},
       800,
       600,
       false,
       {{400, 300, 400, 300}}},
      {"bigger than the new screen",
       {100, 50, 1000, 800, "1280x1024", 0, true},
       800,
       600,
       false,
       {{0, 0, 1000, 800}}},
      {"left 1270 on the same resolution",
       {1270, 100, 400, 300, "1280x1024", 0, true},
       1280,
       1024,
       false,
       {{1260, 100, 400, 300}}},
      {"negative left becomes 0",
       {-50, -1, 400, 300, "1280x1024", 0, true},
       1280,
       1024,
       false,
       {{0, 40, 400, 300}}},
      {"absurd stored size does not wrap around",
       {100, 50, INT_MIN, INT_MIN, "1280x1024", 0, true},
       800,
       600,
       false,
       {{100, 50, INT_MIN, INT_MIN}}},
      {"nothing stored keeps the window on screen", {}, 400, 300, false, {{0, 0, 500, 400}}},
      {"nothing stored, fits", {}, 1280, 1024, false, {{30, 40, 500, 400}}},
      {"nothing stored, centred", {}, 1280, 1024, true, {{390, 312, 500, 400}}},
      {"position only",
       {2000, 900, -1, -1, "1024x768", 0, false},
       1024,
       768,
       true,
       {{1004, 748, 500, 400}}},
      {"maximized",
       {10, 10, 400, 300, "800x600", 2, true},
       800,
       600,
       false,
       {{10, 10, 400, 300}, TWindowState::Maximized}},
      {"minimized main window",
       {10, 10, 400, 300, "800x600", 1, true},
       800,
       600,
       false,
       {{10, 10, 400, 300}, TWindowState::Minimized, true}},
      {"minimized other window",
       {10, 10, 400, 300, "800x600", 1, false},
       800,
       600,
       false,
       {{10, 10, 400, 300}, TWindowState::Minimized, false}},
  };
  for (const auto& c : cases) {
    // With nothing stored and centring on, the window is placed at (1280-500)/2=390 and
    // (1024-400)/2=312. A stored position beats centring. State 2 restores Maximized and 1
    // Minimized, and a minimized main window also sets MinimizeApplication.
    auto r = RestorePlacement(c.Stored, c.W, c.H, current, c.Centred);
    EXPECT_EQ(r.Bounds, c.Expected.Bounds)
        << c.What << ": " << r.Bounds.Left << "," << r.Bounds.Top;
    EXPECT_EQ(r.State, c.Expected.State) << c.What;
    EXPECT_EQ(r.MinimizeApplication, c.Expected.MinimizeApplication) << c.What;
  }
}

class PlacementStoreTest : public TSettingsTest {};

TEST_F(PlacementStoreTest, MainWindowWritesItsNormalBoundsStateAndScreen) {
  {
    TRegistry reg(HivePath());
    auto store = CreateMainFormStore(reg);
    // SaveSettings asks this callback for the window's placement: normal bounds 15,25 at 640x480,
    // maximized, on a 1280x1024 screen.
    store->BindPlacement([] {
      return TWindowPlacement{{15, 25, 640, 480}, TWindowState::Maximized, 1280, 1024};
    });
    // The inner scope ends the first registry and store before a second registry reads the same
    // hive file.
    store->SaveSettings();
  }
  TRegistry reg(HivePath());
  EXPECT_EQ(reg.ReadValue(MainForm, "Left"), TRegValue::DWord(15));
  EXPECT_EQ(reg.ReadValue(MainForm, "Height"), TRegValue::DWord(480));
  // A maximized window is stored as State 2, and the screen as "width x height" text.
  EXPECT_EQ(reg.ReadValue(MainForm, "State"), TRegValue::DWord(2));
  EXPECT_EQ(reg.ReadValue(MainForm, "ScreenRes"), TRegValue::String("1280x1024"));
  // MainForm is written as this 5-byte binary value, the form that reads as true in
  // MainFormFlagReadsAsBoolean.
  EXPECT_EQ(reg.ReadValue(MainForm, "MainForm"),
            TRegValue::Binary(std::string("\x04\0\0\0\x01", 5)));

  auto store = CreateMainFormStore(reg);
  store->LoadSettings();
  const TStoredPlacement& p = store->StoredPlacement();
  EXPECT_EQ((TRect{p.Left, p.Top, p.Width, p.Height}), (TRect{15, 25, 640, 480}));
  EXPECT_EQ(p.State, 2);
  EXPECT_EQ(p.ScreenRes, "1280x1024");
  EXPECT_TRUE(p.MainForm);
}

// Where the platform hides positions (Wayland) the stored place and its screen stay; the size
// and state are written. Without a size of the user's, the stored size stays too. Run twice:
// a second close must not wear the kept values away either.
TEST_F(PlacementStoreTest, UnknownPositionAndSizeKeepTheStoredOnes) {
  struct TCase {
    const char* What;
    bool PositionKnown, SizeKnown;
    TRect Expected;
    const char* ExpectedScreen;
    std::uint32_t ExpectedState;
  };
  // The first save stores 15,25 at 640x480 on 1280x1024. "position unknown" writes 700x500 but
  // keeps left, top and the screen. "size unknown" writes position 0,0 and screen 1920x1080 but
  // keeps 640x480. "neither known" keeps all four and the screen. State 2 is written in every
  // case.
  const std::vector<TCase> cases = {
      {"position unknown", false, true, {15, 25, 700, 500}, "1280x1024", 2},
      {"size unknown", true, false, {0, 0, 640, 480}, "1920x1080", 2},
      {"neither known", false, false, {15, 25, 640, 480}, "1280x1024", 2},
  };
  for (const auto& c : cases) {
    TRegistry reg(HivePath());
    // Clears what the previous case wrote, so each case starts from an empty key.
    reg.DeleteKey(MainForm);
    {
      auto store = CreateMainFormStore(reg);
      store->BindPlacement([] {
        return TWindowPlacement{{15, 25, 640, 480}, TWindowState::Normal, 1280, 1024};
      });
      store->SaveSettings();
    }
    // Two closes in a row, each loading what the one before saved.
    for (int close = 0; close < 2; ++close) {
      auto store = CreateMainFormStore(reg);
      store->LoadSettings();
      store->BindPlacement([&c] {
        TWindowPlacement w{{0, 0, 700, 500}, TWindowState::Maximized, 1920, 1080};
        w.PositionKnown = c.PositionKnown;
        w.SizeKnown = c.SizeKnown;
        return w;
      });
      store->SaveSettings();
    }
    auto dword = [&](const char* name) {
      auto v = reg.ReadValue(MainForm, name);
      auto n = v ? v->AsDWord() : std::nullopt;
      // Gives -1 for a missing value or one that is not a DWORD, so the compare fails with a
      // visible number.
      return n ? int(*n) : -1;
    };
    EXPECT_EQ((TRect{dword("Left"), dword("Top"), dword("Width"), dword("Height")}), c.Expected)
        << c.What;
    EXPECT_EQ(reg.ReadValue(MainForm, "ScreenRes"), TRegValue::String(c.ExpectedScreen))
        << c.What;
    EXPECT_EQ(reg.ReadValue(MainForm, "State"), TRegValue::DWord(c.ExpectedState)) << c.What;
  }
}

// "MainForm" is a Boolean: however it is stored, it reads by the Boolean conversions.
TEST_F(PlacementStoreTest, MainFormFlagReadsAsBoolean) {
  // Among these, text reads true only as "True"; "1" gives false. A DWORD reads true for 2 and
  // false for 0.
  const std::vector<std::pair<TRegValue, bool>> cases = {
      {TRegValue::String("True"), true},
      {TRegValue::String("False"), false},
      {TRegValue::String("1"), false},
      {TRegValue::DWord(2), true},
      {TRegValue::DWord(0), false},
      {TRegValue::Binary(std::string("\x04\0\0\0\x01", 5)), true},
  };
  for (const auto& [stored, expected] : cases) {
    TRegistry reg(HivePath());
    reg.WriteValue(MainForm, "MainForm", stored);
    auto store = CreateMainFormStore(reg);
    store->LoadSettings();
    EXPECT_EQ(store->StoredPlacement().MainForm, expected) << stored.Data;
  }
}

TEST_F(PlacementStoreTest, NothingStoredReadsAsMinusOne) {
  TRegistry reg(HivePath());
  auto store = CreateMainFormStore(reg);
  store->LoadSettings();
  const TStoredPlacement& p = store->StoredPlacement();
  // With no key at all, each field reads -1 and MainForm reads false.
  EXPECT_EQ((TRect{p.Left, p.Top, p.Width, p.Height}), (TRect{-1, -1, -1, -1}));
  EXPECT_FALSE(p.MainForm);
}

}  // namespace
