// Pictures on screens of 1.25, 1.5 and 2 device pixels per pixel: every picture the program draws
// is drawn afresh at that many pixels, not a 16-pixel drawing scaled up, and still shows the same
// thing in the same place.
#include <QListWidget>
#include <QPainter>
#include <QTreeWidget>

#include "MainFormFixture.h"
#include "associations/FileAssociations.h"
#include "options/OptionsForm.h"
#include "printing/ZBPrintingForm.h"
#include "ui/ToolbarIcons.h"
#include "ui/TopPanel.h"
#include "ui/UndoListForm.h"
#include "widgets/DrawnIcon.h"
#include "widgets/TreeImages.h"

namespace {

QImage Argb(const QImage& image) {
  return image.convertToFormat(QImage::Format_ARGB32);
}

QImage At(const QIcon& icon, qreal ratio, int size = 16) {
  return Argb(icon.pixmap(QSize(size, size), ratio).toImage());
}

// Whether the image could be one of half its size doubled: every 2 x 2 block of one colour.
bool DoubledPixels(const QImage& image) {
  for (int y = 0; y + 1 < image.height(); y += 2)
    for (int x = 0; x + 1 < image.width(); x += 2) {
      const QRgb c = image.pixel(x, y);
      if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c)
        return false;
    }
  return true;
}

// How well the two cover the same ground: the large picture brought down to the small one's size,
// the coverage (alpha) both share over the coverage of either, pixel by pixel; 1 when the same.
double ShapeAgreement(const QImage& small, const QImage& large) {
  const QImage down = Argb(large.scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  double both = 0, either = 0;
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) {
      const int a = qAlpha(small.pixel(x, y)), b = qAlpha(down.pixel(x, y));
      both += std::min(a, b);
      either += std::max(a, b);
    }
  return either ? both / either : 1.0;
}

// Checks one picture at the three densities; `where` names it in a failure.
void ExpectDrawnAtEveryDensity(const QIcon& icon, const std::string& where) {
  SCOPED_TRACE(where);
  const QImage one = At(icon, 1);
  ASSERT_EQ(one.size(), QSize(16, 16));
  for (qreal ratio : {1.25, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    const QPixmap pixmap = icon.pixmap(QSize(16, 16), ratio);
    const int pixels = qRound(16 * ratio);
    ASSERT_EQ(pixmap.size(), QSize(pixels, pixels));
    EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
    const QImage image = Argb(pixmap.toImage());
    // Neither the small picture blown up, pixel by pixel or smoothed ...
    EXPECT_NE(image, Argb(one.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    EXPECT_NE(image, Argb(one.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    if (ratio == 2.0) {
      EXPECT_FALSE(DoubledPixels(image)) << "the 2x picture has no finer detail";
    }
    // ... nor another drawing: the same outline in the same place.
    EXPECT_GE(ShapeAgreement(one, image), 0.8);
  }
}

TEST(HighDensity, TreePicturesAreDrawnAtTheScreensDensity) {
  for (bool low : {false, true}) {
    const QList<QIcon> images = MakeTreeImages(low);
    ASSERT_EQ(images.size(), TreeImageCount);
    for (int i = 0; i < TreeImageCount; ++i)
      ExpectDrawnAtEveryDensity(images[i], (low ? "16 colours, image " : "image ") + std::to_string(i));
  }
  // The measure of agreement tells a drawing two pixels off its place.
  const QIcon folder = MakeTreeImages(false)[0];
  QImage off(32, 32, QImage::Format_ARGB32);
  off.fill(Qt::transparent);
  {
    QPainter painter(&off);
    painter.drawImage(4, 4, At(folder, 2));
  }
  EXPECT_LT(ShapeAgreement(At(folder, 1), off), 0.8);
}

// The 16-colour set keeps to its colours at every size: no smoothing mixes in others.
TEST(HighDensity, TheSixteenColourTreePicturesKeepTheirColoursWhenLarger) {
  const QList<QRgb> standard = {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080,
                                0xff800080, 0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000,
                                0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff,
                                0xffffffff};
  for (const QIcon& icon : MakeTreeImages(true))
    for (qreal ratio : {1.0, 1.5, 2.0}) {
      const QImage image = At(icon, ratio);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QRgb c = image.pixel(x, y);
          if (qAlpha(c) == 0) continue;
          ASSERT_TRUE(standard.contains(c))
              << "colour " << std::hex << c << " at " << std::dec << x << "," << y << " ratio " << ratio;
        }
    }
}

TEST(HighDensity, ToolbarAndProgramIconsAreDrawnAtTheScreensDensity) {
  for (int i = int(TToolIcon::New); i <= int(TToolIcon::MoveDown); ++i)
    ExpectDrawnAtEveryDensity(ToolbarIcon(TToolIcon(i)), "toolbar icon " + std::to_string(i));
  ExpectDrawnAtEveryDensity(MakeAppIcon(), "program icon");
  // The window manager is offered the program's icon in its usual sizes, each drawn at its size.
  const QIcon app = MakeAppIcon();
  for (int size : AppIconSizes) {
    EXPECT_TRUE(app.availableSizes().contains(QSize(size, size))) << size;
    EXPECT_EQ(At(app, 1, size), Argb(AppIconImage(size))) << size;
  }
}

// A disabled toolbar button greys the picture drawn for its density.
TEST(HighDensity, ADisabledIconIsTheGreyedDrawingOfItsSize) {
  const QIcon icon = ToolbarIcon(TToolIcon::Undo);
  const QPixmap normal = icon.pixmap(QSize(16, 16), 2.0);
  const QPixmap disabled = icon.pixmap(QSize(16, 16), 2.0, QIcon::Disabled);
  ASSERT_EQ(disabled.size(), QSize(32, 32));
  EXPECT_NE(Argb(disabled.toImage()), Argb(normal.toImage()));
  const QImage grey = Argb(disabled.toImage());
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const QRgb c = grey.pixel(x, y);
      if (qAlpha(c) > 0) {
        ASSERT_LE(std::abs(qRed(c) - qBlue(c)), 12) << x << "," << y;
      }
    }
}

TEST(HighDensity, TheUndoListsGlyphsAreDrawnForItsScreen) {
  TUndoListForm form(nullptr);
  const int width = form.EntryWidth("ab\r\ncd\te");
  const QImage enter = Argb(form.EnterGlyph.toImage()), tab = Argb(form.TabGlyph.toImage());
  ASSERT_EQ(enter.size(), QSize(7, 7));
  for (qreal ratio : {1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    form.MakeGlyphs(ratio);
    const int pixels = qRound(7 * ratio);
    for (const QPixmap* glyph : {&form.EnterGlyph, &form.EnterGlyphSelected, &form.TabGlyph,
                                 &form.TabGlyphSelected}) {
      EXPECT_EQ(glyph->size(), QSize(pixels, pixels));
      EXPECT_EQ(glyph->deviceIndependentSize().toSize(), QSize(7, 7));
    }
    const QImage large = Argb(form.EnterGlyph.toImage());
    EXPECT_NE(large, Argb(enter.scaled(pixels, pixels)));
    if (ratio == 2.0) {
      EXPECT_FALSE(DoubledPixels(large));
    }
    EXPECT_NE(Argb(form.TabGlyph.toImage()), Argb(tab.scaled(pixels, pixels)));
    // The entries keep their width in the window's pixels.
    EXPECT_EQ(form.EntryWidth("ab\r\ncd\te"), width);
  }
  // Asked again for the same screen (the list opens there once more), the glyphs stay as drawn,
  // also where the ratio gives no whole number of pixels.
  for (qreal ratio : {2.0, 1.25, 1.1}) {
    SCOPED_TRACE(ratio);
    form.MakeGlyphs(ratio);
    const qint64 drawn = form.EnterGlyph.cacheKey();
    form.MakeGlyphs(ratio);
    EXPECT_EQ(form.EnterGlyph.cacheKey(), drawn) << "the glyphs were drawn again";
  }
}

// Where in the picture the drawing's opaque pixels all appear, if anywhere.
std::optional<QPoint> Find(const QImage& picture, const QImage& drawing) {
  for (int top = 0; top + drawing.height() <= picture.height(); ++top)
    for (int left = 0; left + drawing.width() <= picture.width(); ++left) {
      bool match = true;
      for (int y = 0; y < drawing.height() && match; ++y)
        for (int x = 0; x < drawing.width() && match; ++x) {
          const QRgb c = drawing.pixel(x, y);
          match = qAlpha(c) < 255 || picture.pixel(left + x, top + y) == c;
        }
      if (match) return QPoint(left, top);
    }
  return std::nullopt;
}

QImage Render(QWidget* widget, qreal ratio) {
  QPixmap pixmap(widget->size() * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::white);
  widget->render(&pixmap);
  return Argb(pixmap.toImage());
}

// The window drawn on a 2x screen shows the tree's pictures drawn at 32 pixels; back on a 1x
// screen, at 16 again.
TEST_F(MainFormTest, TheTreeShowsItsPicturesDrawnForTheScreenItIsOn) {
  Create();
  Form->show();
  QWidget* tree = Form->Tree()->PageTree;
  const QIcon folder = MakeTreeImages(false)[1];  // the first group is open
  const QImage small = At(folder, 1), large = At(folder, 2);
  const QImage onTwo = Render(tree, 2);
  EXPECT_TRUE(Find(onTwo, large)) << "no 32-pixel folder in the tree drawn at 2x";
  EXPECT_FALSE(Find(onTwo, Argb(small.scaled(32, 32)))) << "the 16-pixel folder was blown up";
  const QImage onOne = Render(tree, 1);
  EXPECT_TRUE(Find(onOne, small));
  EXPECT_FALSE(Find(onOne, large));
}

TEST_F(MainFormTest, TheCheckerboardIsDrawnAgainForTheScreensDensity) {
  Preset([](SettingsStore& s) {
    s.SetInt("PanelBackground", 2);
    s.SetString("PanelBitmapFile", "/nonexistent/picture.bmp");
  });
  Create();
  Form->show();
  TTopPanel& panel = *Form->TopPanel;
  ASSERT_EQ(panel.PanelPicture.size(), QSize(16, 16));
  const QImage drawn = Render(panel.TopPaintBox, 1.5);
  EXPECT_EQ(panel.PanelPicture.size(), QSize(24, 24));
  EXPECT_EQ(panel.PanelPicture.devicePixelRatio(), 1.5);
  // Tiles of 16 window pixels: 24 device pixels, the grey square from 12 to 23.
  EXPECT_EQ(drawn.pixelColor(5, 5), QColor(Qt::black));
  EXPECT_EQ(drawn.pixelColor(17, 5), QColor(128, 128, 128));
  EXPECT_EQ(drawn.pixelColor(29, 5), QColor(Qt::black));
  EXPECT_EQ(drawn.pixelColor(29, 17), QColor(128, 128, 128));
  Render(panel.TopPaintBox, 1);
  EXPECT_EQ(panel.PanelPicture.size(), QSize(16, 16));
  // Painted again on the same screen, the tile is not drawn anew, also where the ratio gives no
  // whole number of pixels for it (1.1: 18 pixels, a tile ratio of 1.125).
  for (qreal ratio : {1.5, 1.1}) {
    SCOPED_TRACE(ratio);
    Render(panel.TopPaintBox, ratio);
    const qint64 tile = panel.PanelPicture.cacheKey();
    Render(panel.TopPaintBox, ratio);
    EXPECT_EQ(panel.PanelPicture.cacheKey(), tile) << "the checkerboard was drawn on every paint";
  }
}

TEST_F(MainFormTest, DialogPicturesAreDrawnAtTheScreensDensity) {
  Create();
  // The options dialog's page list.
  TOptionsForm options(*Registry, Dialogs, Shell);
  for (int page = 0; page < options.PageList->count(); ++page)
    ExpectDrawnAtEveryDensity(options.PageList->item(page)->icon(),
                              "options page " + std::to_string(page));
  // The printer of the printing progress window.
  TPrintingForm printing;
  // TIconLabel has no Q_OBJECT of its own: found as the label it is.
  auto* printer = dynamic_cast<TIconLabel*>(printing.findChild<QLabel*>("PrinterImage"));
  ASSERT_NE(printer, nullptr);
  ExpectDrawnAtEveryDensity(printer->Icon(), "printer");
  // The document type in the association dialog.
  QList<QIcon> listed;
  CheckDialogAnswer = [&](TCheckForm& form) {
    listed = form.ImageList;
    return false;
  };
  Form->ToolsFileAssoc();
  ASSERT_FALSE(listed.isEmpty());
  ExpectDrawnAtEveryDensity(listed.front(), "document type");
}

}  // namespace
