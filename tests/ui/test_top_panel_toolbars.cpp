// The top panel's background and logo, the toolbars and where they are kept, the view switches,
// and the multi-step undo list, in the real window.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include "MainFormFixture.h"
#include "ui/EditorAdapter.h"
#include "ui/SearchReplaceBar.h"
#include "ui/ToolBars.h"
#include "ui/ToolbarState.h"
#include "ui/TopPanel.h"
#include "ui/UndoListForm.h"
#include "ui/ViewSwitches.h"
#include "widgets/ElidedLabel.h"
#include "widgets/FontSettings.h"

namespace {

using ::PrintTo;  // the cases print as their names

QColor Rgb(int r, int g, int b) {
  return QColor(r, g, b);
}

// ---- The gradient and the tiling ----

struct TGradientCase {
  const char* Name;
  QColor C1, C2;
  int Width;
  std::size_t Bands;
};

class GradientTest : public MainFormTest, public ::testing::WithParamInterface<TGradientCase> {};

// The panel painted by the window, column by column, against the band formula.
TEST_P(GradientTest, PaintsTheBandsOfTheFormula) {
  const TGradientCase& c = GetParam();
  const std::vector<TGradientBand> bands = GradientBands(c.C1, c.C2, c.Width);
  ASSERT_EQ(bands.size(), c.Bands);
  EXPECT_EQ(bands.front().Color, c.C1);
  EXPECT_EQ(bands.back().Color, c.C2);
  EXPECT_EQ(bands.back().Right, c.Width);
  for (std::size_t i = 1; i < bands.size(); ++i) EXPECT_EQ(bands[i].Left, bands[i - 1].Right);

  Preset([&](SettingsStore& s) {
    s.SetInt("PanelBackground", 1);
    s.SetInt("GradientColor1", ColorToSetting(c.C1));
    s.SetInt("GradientColor2", ColorToSetting(c.C2));
  });
  Create();
  Form->show();
  TTopPanel& panel = *Form->TopPanel;
  panel.TopPaintBox->setFixedWidth(c.Width);
  const QImage image = panel.TopPaintBox->grab().toImage();
  ASSERT_EQ(image.width(), c.Width);
  const std::vector<TGradientBand> painted = GradientBands(c.C1, c.C2, image.width());
  for (const TGradientBand& band : painted)
    for (int x = band.Left; x < band.Right; ++x)
      ASSERT_EQ(image.pixelColor(x, image.height() / 2), band.Color) << "x " << x;
  // The bevel shows the darker colour; the logo stands on the right end's colour.
  EXPECT_EQ(panel.palette().color(QPalette::Window), DarkerColor(c.C1, c.C2));
  EXPECT_EQ(panel.LogoPanel->palette().color(QPalette::Window), c.C2);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, GradientTest,
    ::testing::Values(TGradientCase{"NavyToBlack", Rgb(0, 0, 128), Rgb(0, 0, 0), 400, 129},
                      TGradientCase{"EqualColours", Rgb(10, 200, 30), Rgb(10, 200, 30), 300, 1},
                      TGradientCase{"ElevenBands", Rgb(0, 0, 0), Rgb(0, 0, 10), 300, 11},
                      TGradientCase{"NarrowerThanTheBands", Rgb(255, 0, 0), Rgb(0, 0, 255), 100,
                                    256},
                      TGradientCase{"MixedChannels", Rgb(200, 40, 0), Rgb(100, 90, 60), 250, 101}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Gradient, NarrowPanelsGetEmptyBandsAndTheChannelsStepByOne) {
  const std::vector<TGradientBand> bands = GradientBands(Rgb(0, 0, 0), Rgb(0, 0, 10), 5);
  std::size_t empty = 0;
  for (const TGradientBand& band : bands) empty += band.Left == band.Right;
  EXPECT_EQ(empty, 6u);
  for (std::size_t i = 0; i < bands.size(); ++i) EXPECT_EQ(bands[i].Color.blue(), int(i));
  EXPECT_EQ(DarkerColor(Rgb(1, 2, 3), Rgb(3, 2, 1)), Rgb(1, 2, 3));
  EXPECT_EQ(DarkerColor(Rgb(9, 9, 9), Rgb(3, 2, 1)), Rgb(3, 2, 1));
}

TEST(Tiling, CopiesStartAtTheTopLeftAndTheLastOnesAreCut) {
  QImage picture(40, 10, QImage::Format_RGB32);
  picture.fill(Qt::white);
  picture.setPixelColor(0, 0, Qt::red);
  picture.setPixelColor(39, 9, Qt::blue);
  QImage area(100, 27, QImage::Format_RGB32);
  area.fill(Qt::black);
  QPainter painter(&area);
  PaintTiled(painter, 100, 27, picture);
  painter.end();
  for (int y : {0, 10, 20})
    for (int x : {0, 40, 80}) EXPECT_EQ(area.pixelColor(x, y), QColor(Qt::red)) << x << "," << y;
  EXPECT_EQ(area.pixelColor(79, 19), QColor(Qt::blue));
  EXPECT_EQ(area.pixelColor(99, 26), QColor(Qt::white));  // a cut copy still covers the corner
}

// ---- The panel in the window ----

TEST_F(MainFormTest, LogoKeepsToTheRightAndOpensTheWebPageOnlyWhenReleasedOnIt) {
  Create();
  Form->show();
  TTopPanel& panel = *Form->TopPanel;
  for (int width : {700, 500, 900}) {
    Form->resize(width, Form->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.LogoPanel->geometry().right() + 1, panel.width() - 4);
    EXPECT_EQ(panel.LogoPanel->y(), 4);
  }
  QWidget* label = panel.Label1;
  QTest::mouseClick(label, Qt::RightButton);
  EXPECT_TRUE(Shell.Urls.empty());
  QTest::mouseClick(label, Qt::LeftButton);
  ASSERT_EQ(Shell.Urls.size(), 1u);
  EXPECT_NE(Shell.Urls[0].find("/php/redirect.php?what=zabo&version=1.90"), std::string::npos);
  // Pressed on the logo and released off it: nothing.
  QTest::mousePress(label, Qt::LeftButton);
  QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-200, 5));
  EXPECT_EQ(Shell.Urls.size(), 1u);
}

TEST_F(MainFormTest, TitleShowsAnAmpersandAndEndsBeforeTheLogo) {
  Create();
  Form->show();
  Doc().RenamePage("Tom & Jerry");
  auto* title = static_cast<TElidedLabel*>(Form->PageTitle);
  EXPECT_EQ(title->ShownText().toStdString(), "Tom & Jerry");
  Doc().RenamePage(std::string(300, 'W'));
  QCoreApplication::processEvents();
  EXPECT_TRUE(title->ShownText().endsWith(QString::fromUtf8("…")));
  EXPECT_LE(title->geometry().right(), Form->TopPanel->LogoPanel->x());
  // Without the logo the title may use the whole panel.
  Form->TopPanel->LogoPanel->hide();
  Form->TopPanel->TopPanelResize();
  EXPECT_GT(title->geometry().right(), Form->TopPanel->LogoPanel->x());
}

TEST_F(MainFormTest, OneColourHidesThePaintAreaAndAPictureThatCannotBeUsedIsTheCheckerboard) {
  Preset([](SettingsStore& s) {
    s.SetInt("PanelBackground", 0);
    s.SetInt("OneColorColor", ColorToSetting(Rgb(0, 128, 0)));
  });
  Create();
  Form->show();
  TTopPanel& panel = *Form->TopPanel;
  EXPECT_TRUE(panel.TopPaintBox->isHidden());
  EXPECT_EQ(panel.palette().color(QPalette::Window), Rgb(0, 128, 0));
  EXPECT_EQ(panel.LogoPanel->palette().color(QPalette::Window), Rgb(0, 128, 0));

  // Each kind of failure shows the checkerboard and says nothing.
  WriteBytes(Dir.Path("empty.bmp"), "");
  WriteBytes(Dir.Path("damaged.jpg"), "\xFF\xD8\xFF not a picture");
  for (const std::string& file :
       {Dir.Path("missing.bmp"), Dir.Path("empty.bmp"), Dir.Path("damaged.jpg"),
        Dir.Path("upper.BMP"), Dir.Path("picture.png"), std::string()}) {
    Form->Settings().SetInt("PanelBackground", 2);
    Form->Settings().SetString("PanelBitmapFile", file);
    panel.LoadPanelBackground();
    EXPECT_FALSE(panel.TopPaintBox->isHidden());
    ASSERT_EQ(panel.PanelPicture.size(), QSize(16, 16)) << file;
    EXPECT_EQ(panel.PanelPicture.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(panel.PanelPicture.pixelColor(12, 3), Rgb(128, 128, 128));
  }
  EXPECT_TRUE(Prompts.Asked.empty());
  // The logo keeps the colour it had.
  EXPECT_EQ(panel.LogoPanel->palette().color(QPalette::Window), Rgb(0, 128, 0));
}

// A picture file tiles the panel from its top-left corner.
TEST_F(MainFormTest, APictureTilesThePanel) {
  QImage picture(40, 10, QImage::Format_RGB32);
  picture.fill(Rgb(0, 0, 200));
  picture.setPixelColor(0, 0, Rgb(255, 0, 0));
  const std::string file = Dir.Path("tile.bmp");
  ASSERT_TRUE(picture.save(QString::fromStdString(file), "BMP"));
  Preset([&](SettingsStore& s) {
    s.SetInt("PanelBackground", 2);
    s.SetString("PanelBitmapFile", file);
  });
  Create();
  Form->show();
  TTopPanel& panel = *Form->TopPanel;
  EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(Qt::black));
  ASSERT_EQ(panel.PanelPicture.size(), QSize(40, 10));
  const QImage shown = panel.TopPaintBox->grab().toImage();
  for (int x : {0, 40, 80})
    for (int y : {0, 10, 20}) EXPECT_EQ(shown.pixelColor(x, y), Rgb(255, 0, 0)) << x << "," << y;
  EXPECT_EQ(shown.pixelColor(41, 11), Rgb(0, 0, 200));
}

// ---- Toolbars ----

TEST_F(MainFormTest, ToolbarsCarryTheirButtonsInOrder) {
  Create();
  auto names = [](QToolBar* bar) {
    std::string s;
    for (QAction* a : bar->actions()) {
      if (!a->isVisible() && !a->isSeparator()) continue;
      // A split button stands in the bar as a widget that carries its command.
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
      QAction* command = button && button->defaultAction() ? button->defaultAction() : a;
      s += a->isSeparator() ? "|" : command->toolTip().toStdString();
      s += " ";
    }
    return s;
  };
  EXPECT_EQ(names(Form->StandardBar()),
            "Nový Otevřít Uložit | Tisk | Vyjmout Kopírovat Vložit | Zpět Znovu | Hledání "
            "Nahrazení ");
  EXPECT_EQ(names(Form->TreeBar()),
            "Nová skupina Nová stránka Přejmenovat | Změnit barvu Smazat | Posunout nahoru "
            "Posunout dolů ");
  for (QToolBar* bar : Form->Toolbars())
    for (QAction* a : bar->actions())
      if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
          button && a->isVisible() && button != static_cast<TClosableToolBar*>(bar)->CloseBtn &&
          bar != Form->SearchReplaceBar()) {
        EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
      }
}

// The title's colour as painted on the panel: white by design (its setting a system colour,
// kept so), or a colour of its own from the settings, such as yellow on navy.
TEST_F(MainFormTest, TheTitleIsPaintedInItsStoredColour) {
  struct TCase {
    const char* Name;
    std::optional<QColor> Stored;  // nothing: the design's value
    QColor Painted;
  };
  const TCase cases[] = {{"design white", std::nullopt, QColor(Qt::white)},
                         {"stored yellow", QColor(255, 255, 0), QColor(255, 255, 0)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Preset([&](SettingsStore& s) {
      s.SetInt("PanelBackground", 0);
      s.SetInt("OneColorColor", ColorToSetting(QColor(0, 0, 128)));
      if (c.Stored) s.SetPropertyValue("PageTitle.Font.Color", ColorToSetting(*c.Stored));
    });
    Create();
    Form->show();
    Doc().RenamePage("WWWWWWWW");
    QCoreApplication::processEvents();
    // The text's own colour where the glyphs cover whole pixels, and never black on the navy.
    const QRect title = Form->PageTitle->geometry();
    const QImage shot = Form->TopPanel->grab(title).toImage();
    std::size_t painted = 0, black = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor pixel = shot.pixelColor(x, y);
        painted += pixel == c.Painted;
        black += pixel == QColor(Qt::black);
      }
    EXPECT_GT(painted, 20u);
    EXPECT_EQ(black, 0u);
    Form.reset();
    auto store = CreateMainFormStore(*Registry);
    store->LoadSettings();
    EXPECT_EQ(SettingToInt(store->PropertyValue("PageTitle.Font.Color")),
              c.Stored ? ColorToSetting(*c.Stored) : clWindow);
  }
}

TEST_F(MainFormTest, ToolbarPlacesAndVisibilitySurviveARestart) {
  Create();
  Form->show();
  QCoreApplication::processEvents();
  // The design: standard and tree toolbars in the first row of the top dock, the find bar
  // hidden in the second.
  EXPECT_EQ(Form->toolBarArea(Form->StandardBar()), Qt::TopToolBarArea);
  EXPECT_EQ(Form->StandardBar()->y(), Form->TreeBar()->y());
  EXPECT_LT(Form->StandardBar()->x(), Form->TreeBar()->x());

  Form->addToolBar(Qt::LeftToolBarArea, Form->TreeBar());
  Form->Views().ViewStandardBar();
  Form->SearchReplaceBar()->ViewReplaceBar();
  Form->addToolBar(Qt::BottomToolBarArea, Form->SearchReplaceBar());
  Restart();
  Form->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Form->toolBarArea(Form->TreeBar()), Qt::LeftToolBarArea);
  EXPECT_FALSE(Form->TreeBar()->isHidden());
  EXPECT_TRUE(Form->StandardBar()->isHidden());
  EXPECT_FALSE(Form->Views().StandardItem->isChecked());
  EXPECT_TRUE(Form->Views().TreeItem4->isChecked());
  EXPECT_EQ(Form->toolBarArea(Form->SearchReplaceBar()), Qt::BottomToolBarArea);
  EXPECT_TRUE(Form->SearchReplaceBar()->InReplaceMode());

  // Shown again, the standard toolbar is back in the top dock.
  Form->Views().ViewStandardBar();
  Restart();
  Form->show();
  EXPECT_FALSE(Form->StandardBar()->isHidden());
  EXPECT_EQ(Form->toolBarArea(Form->StandardBar()), Qt::TopToolBarArea);

  // Pulled off its dock by its handle, the tree toolbar floats, and floats again after a restart
  // where it was left.
  QCoreApplication::processEvents();
  ASSERT_TRUE(FloatToolbar(*Form, *Form->TreeBar(), QPoint(300, 220)));
  EXPECT_TRUE(Form->TreeBar()->isFloating());
  const QPoint left = Form->TreeBar()->pos();
  Restart();
  Form->show();
  // It floats once the window is on the screen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Form->TreeBar()->isFloating(); }, 5000));
  EXPECT_EQ(Form->TreeBar()->pos(), left);
  EXPECT_TRUE(Form->Views().TreeItem4->isChecked());
}

TEST_F(MainFormTest, AnUnknownRevisionKeepsTheDesignPlaces) {
  for (const char* bar : {"StandardBar", "TreeBar"}) {
    const std::string key = std::string("Software\\Vantorel\\Zabo\\1.90\\") + bar;
    Registry->WriteValue(key, "Rev", TRegValue::DWord(1));
    Registry->WriteValue(key, "Visible", TRegValue::DWord(0));
    Registry->WriteValue(key, "DockedTo", TRegValue::String("LeftDock"));
  }
  Registry->Flush();
  Create();
  Form->show();
  EXPECT_EQ(Form->toolBarArea(Form->StandardBar()), Qt::TopToolBarArea);
  EXPECT_FALSE(Form->StandardBar()->isHidden());
  EXPECT_EQ(Form->toolBarArea(Form->TreeBar()), Qt::TopToolBarArea);
}

TEST_F(MainFormTest, AFloatingToolbarsCloseButtonClearsItsMarks) {
  Create();
  Form->show();
  TTreeBar& bar = *Form->TreeBar();
  Q_EMIT bar.topLevelChanged(true);
  QCoreApplication::processEvents();
  ASSERT_TRUE(bar.CloseBtn->isVisible());
  QTest::mouseClick(bar.CloseBtn, Qt::LeftButton);
  EXPECT_TRUE(bar.isHidden());
  EXPECT_FALSE(Form->Views().TreeItem4->isChecked());
  EXPECT_FALSE(Form->Views().TreeItem5->isChecked());
  EXPECT_TRUE(Form->Views().TreeItem2->isChecked());  // the tree's own marks stay
}

// ---- View switches ----

TEST_F(MainFormTest, F9HidesTheTreeWithItsSplitterAndTheStateSurvivesARestart) {
  Create();
  Form->show();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  EXPECT_EQ(Form->Splitter->handleWidth(), 2);
  QTest::keyClick(Form->PageText, Qt::Key_F9);
  EXPECT_TRUE(TreeWidget().isHidden());
  EXPECT_EQ(Form->Splitter->handleWidth(), 0);
  EXPECT_FALSE(Form->Views().TreeItem2->isChecked());
  EXPECT_FALSE(Form->Views().TreeItem3->isChecked());
  Form->Views().TopPanelItem2->trigger();
  Form->Views().StatusBarItem->trigger();
  EXPECT_TRUE(Form->TopPanel->isHidden());
  EXPECT_TRUE(Form->statusBar()->isHidden());
  Restart();
  Form->show();
  EXPECT_TRUE(TreeWidget().isHidden());
  EXPECT_EQ(Form->Splitter->handleWidth(), 0);
  EXPECT_TRUE(Form->TopPanel->isHidden());
  EXPECT_TRUE(Form->statusBar()->isHidden());
  EXPECT_FALSE(Form->Views().TopPanelItem->isChecked());
  Form->Views().TreeItem3->trigger();
  EXPECT_FALSE(TreeWidget().isHidden());
  EXPECT_EQ(Form->Splitter->handleWidth(), 2);
  EXPECT_TRUE(Form->Views().TreeItem2->isChecked());
}

TEST_F(MainFormTest, ViewMenusHoldTheirEntriesInOrder) {
  Create();
  auto captions = [](QMenu* menu) {
    std::string s;
    for (QAction* a : menu->actions())
      s += (a->isSeparator() ? "-" : a->text().toStdString()) + ";";
    return s;
  };
  EXPECT_EQ(captions(Form->ViewMenu),
            "&Panely nástrojů;-;&Strom;&Horní panel;S&tavový řádek;-;&Vždy navrchu;");
  EXPECT_EQ(captions(Form->ToolbarsItem), "&Standardní;S&trom;-;&Hledání;&Nahrazení;");
  EXPECT_EQ(captions(Form->ToolbarPopup), "&Standardní;S&trom;-;&Hledání;&Nahrazení;");
  EXPECT_EQ(captions(Form->ViewPopup), "&Strom;&Horní panel;S&tavový řádek;");
}

// ---- The undo list ----

class UndoListTest : public MainFormTest {
 protected:
  void SetUp() override {
    Create();
    Form->show();
  }
  // n typed steps on the first page, each its own (a caret move breaks the merge).
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Doc().InsertText(0, 0, std::string(1, char('a' + i)));
  }
  TUndoListForm& List() { return *Form->UndoListWindow(); }
  QPoint RowPoint(int row) {
    return List().UndoList->visualItemRect(List().UndoList->item(row)).center();
  }
  void Hover(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, List().UndoList->viewport()->mapToGlobal(at),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(List().UndoList->viewport(), &move);
  }
  int Selected() {
    int n = 0;
    for (int i = 0; i < List().UndoList->count(); ++i) n += List().UndoList->item(i)->isSelected();
    return n;
  }
  // Opens the list from the button's arrow and runs what the test does while it waits.
  void Open(bool redo, const std::function<void()>& whileOpen) {
    TSplitButton* button = redo ? Form->StandardBar()->RedoButton : Form->StandardBar()->UndoButton;
    QTimer::singleShot(0, [&] {
      whileOpen();
      if (List().isVisible()) List().hide();
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, button->ArrowRect().center());
  }
};

TEST_F(UndoListTest, TheThirdOfFiveUndoesThreeStepsInOneGo) {
  Steps(5);
  Form->Pane().IdleUpdate();
  std::vector<std::string> seen;
  Open(false, [&] {
    ASSERT_EQ(List().UndoList->count(), 5);
    seen.push_back(List().UndoList->item(0)->text().toStdString());
    Hover(RowPoint(2));
    EXPECT_EQ(Selected(), 3);
    Hover(RowPoint(0));
    EXPECT_EQ(Selected(), 1);  // moving back up shrinks the block
    Hover(QPoint(5, List().UndoList->viewport()->height() + 50));
    EXPECT_EQ(Selected(), 5);  // below the last entry: all of them
    Hover(RowPoint(2));
    QTest::mouseClick(List().UndoList->viewport(), Qt::LeftButton, {}, RowPoint(2));
  });
  EXPECT_EQ(seen[0], "Vložení \"e\"");  // the newest step first
  EXPECT_EQ(Doc().ActivePageObject()->Text(), "ba");
  EXPECT_EQ(Doc().UndoList().size(), 2u);
  ASSERT_EQ(Doc().RedoList().size(), 3u);
  // The redo list's top is the oldest of the three.
  EXPECT_EQ(Doc().RedoList().back()->GetDescription(), "Vložení \"c\"");
  EXPECT_EQ(List().height(), 5 * 13 + 2);
}

TEST_F(UndoListTest, AClickOutsideUndoesNothing) {
  Steps(3);
  Form->Pane().IdleUpdate();
  Open(false, [&] {
    Hover(RowPoint(1));
    List().hide();  // what a click elsewhere does to the popup
  });
  EXPECT_EQ(List().ChosenIndex, -1);
  EXPECT_EQ(Doc().UndoList().size(), 3u);
}

TEST_F(UndoListTest, ThirtyRedoStepsShowTwentyRowsNewestFirst) {
  Steps(30);
  for (int i = 0; i < 30; ++i) Doc().Undo();
  Form->Pane().IdleUpdate();
  Open(true, [&] {
    EXPECT_EQ(List().UndoList->count(), 30);
    EXPECT_EQ(List().height(), 20 * 13 + 2);
    EXPECT_LE(List().width(), TUndoListForm::MaxWidth);
    EXPECT_EQ(List().UndoList->item(0)->text().toStdString(), "Vložení \"a\"");
    QTest::mouseClick(List().UndoList->viewport(), Qt::LeftButton, {}, RowPoint(1));
  });
  EXPECT_EQ(Doc().ActivePageObject()->Text(), "ba");
}

TEST(UndoListWidth, GlyphsCountAndTheWindowStaysWithinTwoHundredPixels) {
  TUndoListForm form(nullptr);
  const QFontMetrics metrics(form.UndoList->font());
  const int glyph = form.EnterGlyph.width() + 2;
  EXPECT_EQ(form.EntryWidth("ab\r\ncd"),
            metrics.horizontalAdvance("ab") + glyph + metrics.horizontalAdvance("cd"));
  EXPECT_EQ(form.EntryWidth("a\tb"), metrics.horizontalAdvance("a") + form.TabGlyph.width() + 2 +
                                         metrics.horizontalAdvance("b"));
  form.UndoList->addItems({"ab", "abcd"});
  form.FitWidth();
  EXPECT_EQ(form.width(), metrics.horizontalAdvance("abcd") + 6);
  form.UndoList->addItem(QString(300, 'x'));
  form.FitWidth();
  EXPECT_EQ(form.width(), 200);
}

}  // namespace
