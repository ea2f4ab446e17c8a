// ZaboTray's menu and clicks, offscreen: what each click and command starts.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "tray/TrayApp.h"
#include "tray/TrayMenu.h"

namespace {

QStringList Captions(QMenu& menu) {
  QStringList out;
  for (QAction* a : menu.actions()) out << (a->isSeparator() ? QString("-") : a->text());
  return out;
}

TEST(TrayMenu, BuildsTheItemsWithTheirIdentifiersAndABoldDefault) {
  QMenu menu;
  BuildTrayMenu(menu, {"/a/one.zbd", "/a/two, three.zbd", "/a/Žluťoučký.zbd"});
  EXPECT_EQ(Captions(menu),
            QStringList({"Spustit &Zabo", "-", "&0 /a/one.zbd", "&1 /a/two, three.zbd",
                         "&2 /a/Žluťoučký.zbd", "-", "&Možnosti...", "&Konec"}));
  QList<int> ids;
  for (QAction* a : menu.actions()) ids << a->data().toInt();
  EXPECT_EQ(ids, QList<int>({1000, 1001, 0, 1, 2, 1002, 1003, 1004}));
  ASSERT_EQ(menu.defaultAction(), menu.actions().first());
  EXPECT_TRUE(menu.defaultAction()->font().bold());
  EXPECT_FALSE(menu.actions()[2]->font().bold());

  FreeTrayMenu(menu);
  EXPECT_TRUE(menu.actions().isEmpty());
  EXPECT_EQ(menu.defaultAction(), nullptr);
  BuildTrayMenu(menu, {});
  EXPECT_EQ(Captions(menu), QStringList({"Spustit &Zabo", "-", "-", "&Možnosti...", "&Konec"}));
}

class TrayApp : public testing::Test {
 protected:
  void SetUp() override {
    App.SetLauncher([this](const std::vector<std::string>& args) { Started.push_back(args); });
  }
  void TearDown() override { App.TrayMenu().hide(); }
  TTrayApp App{"/opt/zabo", {"/a/one.zbd", "/a/two, three.zbd", "/a/four.zbd"}, 0x6058};
  std::vector<std::vector<std::string>> Started;
};

TEST_F(TrayApp, SingleClickOfEitherButtonShowsTheMenuAfterHalfASecond) {
  for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context}) {
    App.TrayMenu().hide();
    App.IconActivated(reason);
    EXPECT_TRUE(App.ClickTimer().isActive());
    EXPECT_EQ(App.ClickTimer().interval(), 500);
    EXPECT_FALSE(App.TrayMenu().isVisible());
    App.TimerFired();
    EXPECT_FALSE(App.ClickTimer().isActive());
    EXPECT_TRUE(App.TrayMenu().isVisible());
  }
  EXPECT_TRUE(Started.empty());
}

TEST_F(TrayApp, DoubleClickStartsZaboOnceAndShowsNoMenu) {
  App.IconActivated(QSystemTrayIcon::Trigger);
  App.IconActivated(QSystemTrayIcon::DoubleClick);
  App.TimerFired();
  EXPECT_FALSE(App.TrayMenu().isVisible());
  EXPECT_EQ(Started, std::vector<std::vector<std::string>>{{}});
  // The next single click shows the menu again.
  App.IconActivated(QSystemTrayIcon::Trigger);
  App.TimerFired();
  EXPECT_TRUE(App.TrayMenu().isVisible());
}

TEST_F(TrayApp, HotKeyShowsTheMenuAtOnce) {
  App.HotKeyPressed();
  EXPECT_TRUE(App.TrayMenu().isVisible());
  EXPECT_FALSE(App.ClickTimer().isActive());
}

TEST_F(TrayApp, ChosenItemsStartZabo) {
  for (QAction* a : App.TrayMenu().actions())
    if (a->data().toInt() == 1 || a->data().toInt() == 1000) a->trigger();
  EXPECT_EQ(Started, (std::vector<std::vector<std::string>>{{}, {"/a/two, three.zbd"}}));
}

}  // namespace
