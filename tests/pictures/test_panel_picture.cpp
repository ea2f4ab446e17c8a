// The top panel's pictures: every kind from a file the test writes, and every way a file can be
// unusable ending in an exception, never a crash.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "PictureFiles.h"
#include "pictures/PanelPicture.h"
#include "pictures/PictureDecode.h"

namespace {

constexpr std::uint32_t kSrcCopy = 0x00CC0020;
const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255), kBlack(0, 0, 0),
    kYellow(255, 255, 0), kNone(0, 0, 0, 0);

struct Pixel {
  int x, y;
  QColor colour;
};

class PanelPictureTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = (FDir.path() + "/").toStdString() + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return path;
  }
  static void ExpectPixels(const QImage& image, const std::vector<Pixel>& pixels, int tolerance, const std::string& what) {
    for (const Pixel& p : pixels) {
      const QColor got = image.pixelColor(p.x, p.y);
      const int diff = std::max({std::abs(got.red() - p.colour.red()), std::abs(got.green() - p.colour.green()),
                                 std::abs(got.blue() - p.colour.blue()), std::abs(got.alpha() - p.colour.alpha())});
      EXPECT_LE(diff, tolerance) << what << " at (" << p.x << ", " << p.y << "): got " << got.name(QColor::HexArgb).toStdString()
                                 << ", want " << p.colour.name(QColor::HexArgb).toStdString();
    }
  }
  static std::string ErrorOf(const std::string& path) {
    try {
      LoadPanelPicture(path);
    } catch (const EPictureError& e) {
      return e.what();
    }
    return "(no error)";
  }

  QTemporaryDir FDir;
};

QImage Quadrants(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixelColor(x, y, y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kWhite));
  return image;
}

// Red, green over blue, white in 8 x 8 quadrants of a 16 x 16 picture (and 2 x 1 in a 4 x 2 GIF).
const std::vector<Pixel> kQuadrants16 = {{3, 3, kRed}, {12, 3, kGreen}, {3, 12, kBlue}, {12, 12, kWhite}};

std::vector<int> QuadrantSample(int x, int y, int components) {
  const QColor c = y < 8 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kWhite);
  if (components == 3) return {c.red(), c.green(), c.blue()};
  if (components == 1) return {qGray(c.rgb())};
  // Adobe CMYK, inverted: 255 means no ink.
  return {c.red(), c.green(), c.blue(), 255};
}

std::vector<Pixel> GreyQuadrants() {
  std::vector<Pixel> pixels;
  for (const Pixel& p : kQuadrants16) {
    const int g = qGray(p.colour.rgb());
    pixels.push_back({p.x, p.y, QColor(g, g, g)});
  }
  return pixels;
}

// The drawing of both metafiles: a red rectangle, a blue ellipse, a green triangle, a black line,
// a yellow rectangle in a reused object slot, and the 2 x 2 DIB stretched over 8 x 8 at the top
// left. In pixels of the 100 x 50 picture.
const std::vector<Pixel> kDrawing = {
    {30, 20, kRed},    {75, 25, kBlue},  {3, 46, kGreen}, {70, 45, kBlack}, {55, 4, kYellow},
    {2, 2, kRed},      {6, 2, kGreen},   {2, 6, kBlue},   {6, 6, kWhite},
    {95, 5, kNone},    {30, 40, kNone},  {20, 5, kNone},  {62, 12, kNone}};

Bytes DrawingWmf() {  // two logical units a pixel
  Bytes dib = DibHeader2x2();
  const Bytes bits = DibBits2x2();
  dib.insert(dib.end(), bits.begin(), bits.end());
  WmfWriter w;
  w.Brush(Rgb(255, 0, 0)).NullPen().Select(0).Select(1);
  w.Record(0x041B, {60, 100, 20, 20});
  w.Brush(Rgb(0, 0, 255)).Select(2).Record(0x0418, {80, 180, 20, 120});
  w.Brush(Rgb(0, 255, 0)).Select(3).Record(0x0324, {3, 0, 100, 40, 100, 0, 60});
  w.Record(0x02FA, {0, 0, 0, 0, 0}).Select(4).Record(0x0214, {90, 100}).Record(0x0213, {90, 198});
  w.Record(0x01F0, {0}).Brush(Rgb(255, 255, 0)).Select(0).Record(0x041B, {16, 120, 0, 100});
  w.Record(0x0F43, {int(kSrcCopy & 0xFFFF), int(kSrcCopy >> 16), 0, 2, 2, 0, 0, 16, 16, 0, 0}, dib);
  return w.Placeable(100, 50);
}

Bytes DrawingEmf() {  // MM_TEXT on a 96 dpi device: a logical unit is a pixel
  Bytes dib = DibHeader2x2();
  const Bytes bits = DibBits2x2();
  dib.insert(dib.end(), bits.begin(), bits.end());
  Bytes triangle;
  for (int v : {0, 50, 20, 50, 0, 30}) Put16(triangle, v);
  EmfWriter e;
  e.Brush(1, Rgb(255, 0, 0)).Select(1).Select(0x80000008);  // NULL_PEN
  e.Record(43, {10, 10, 50, 30});
  e.Brush(2, Rgb(0, 0, 255)).Select(2).Record(42, {60, 10, 90, 40});
  e.Brush(3, Rgb(0, 255, 0)).Select(3).Record(86, {0, 30, 20, 50, 3}, triangle);
  e.Record(38, {4, 0, 0, 0, 0}).Select(4).Record(27, {50, 45}).Record(54, {99, 45});
  e.Record(40, {1}).Brush(1, Rgb(255, 255, 0)).Select(1).Record(43, {50, 0, 60, 8});
  e.Record(81, {0, 0, 7, 7, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, kSrcCopy, 8, 8}, dib);
  return e.Build(96, 48);  // wider than drawn on purpose: the frame, not the drawing, sets the size
}

TEST_F(PanelPictureTest, EveryKindDecodesItsPixels) {
  struct Case {
    std::string name;
    Bytes bytes;
    QSize size;
    std::vector<Pixel> pixels;
    int tolerance;
  };
  const auto jpeg = [](int components) {
    return Jpeg(16, 16, components, [components](int x, int y) { return QuadrantSample(x, y, components); });
  };
  const std::vector<Case> cases = {
      {"q.bmp", FromQt(Quadrants(16, 16), "BMP"), {16, 16}, kQuadrants16, 0},
      {"q.ico", FromQt(Quadrants(16, 16), "ICO"), {16, 16}, kQuadrants16, 0},
      {"q.gif", Gif(4, 2, {0, 0, 1, 1, 2, 2, 3, 3}, {kRed, kGreen, kBlue, kWhite}), {4, 2},
       {{0, 0, kRed}, {3, 0, kGreen}, {0, 1, kBlue}, {3, 1, kWhite}}, 0},
      {"rgb.jpg", jpeg(3), {16, 16}, kQuadrants16, 12},
      {"grey.jpeg", jpeg(1), {16, 16}, GreyQuadrants(), 12},
      {"cmyk.jpg", jpeg(4), {16, 16}, kQuadrants16, 12},
      {"drawing.wmf", DrawingWmf(), {100, 50}, kDrawing, 0},
      {"drawing.emf", DrawingEmf(), {96, 48}, kDrawing, 0},
  };
  for (const Case& c : cases) {
    const QImage image = LoadPanelPicture(Write(c.name, c.bytes));
    ASSERT_EQ(image.size(), c.size) << c.name;
    ExpectPixels(image, c.pixels, c.tolerance, c.name);
  }
}

// Window origin and extent map the records' units; without the placeable header the window is
// the picture, a unit a pixel.
TEST_F(PanelPictureTest, MetafileMappingFollowsTheWindowAndMapMode) {
  WmfWriter plain;
  plain.Record(0x020B, {100, 100}).Record(0x020C, {20, 40});
  plain.Brush(Rgb(255, 0, 0)).NullPen().Select(0).Select(1).Record(0x041B, {120, 120, 100, 100});
  QImage image = LoadPanelPicture(Write("plain.wmf", plain.Plain()));
  ASSERT_EQ(image.size(), QSize(40, 20));
  ExpectPixels(image, {{5, 5, kRed}, {18, 18, kRed}, {30, 5, kNone}}, 0, "plain.wmf");

  // An anisotropic EMF mapping doubles everything after it; an identity world transform moves nothing.
  EmfWriter e;
  e.Brush(1, Rgb(255, 0, 0)).Select(1).Select(0x80000008);
  e.Record(35, {0x3F800000, 0, 0, 0x3F800000, 0, 0});
  e.Record(17, {8}).Record(9, {10, 10}).Record(11, {20, 20}).Record(43, {25, 10, 30, 20});
  e.Record(33, {}).Record(10, {-20, 0}).Record(43, {0, 0, 5, 5}).Record(34, {-1});
  e.Record(43, {0, 0, 5, 5});
  image = LoadPanelPicture(Write("mapped.emf", e.Build(72, 48)));
  ExpectPixels(image, {{55, 30, kRed}, {27, 15, kNone}, {45, 5, kRed}, {5, 5, kRed}, {12, 12, kNone}}, 0,
               "mapped.emf");
}

// One shape in red without an outline on a 48 x 48 picture, in each metafile kind (a WMF unit
// is half a pixel).
Bytes RedEmf(const std::function<void(EmfWriter&)>& draw) {
  EmfWriter e;
  e.Brush(1, Rgb(255, 0, 0)).Select(1).Select(0x80000008);
  draw(e);
  return e.Build(48, 48);
}
Bytes RedWmf(const std::function<void(WmfWriter&)>& draw) {
  WmfWriter w;
  w.Brush(Rgb(255, 0, 0)).NullPen().Select(0).Select(1);
  draw(w);
  return w.Placeable(48, 48);
}
Bytes Shorts(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) Put16(b, v);
  return b;
}

TEST_F(PanelPictureTest, ArcsPolygonsPathsAndClipsFillWhereWindowsWould) {
  struct Case {
    std::string name;
    Bytes bytes;
    std::vector<QPoint> filled, empty;
  };
  // A pie and a chord from the right (0 degrees) counter-clockwise to the top (90) of a circle
  // at (20, 20) with radius 20; the chord's line runs where x - y = 20.
  const std::vector<Case> cases = {
      {"pie.emf", RedEmf([](EmfWriter& e) { e.Record(47, {0, 0, 40, 40, 40, 20, 20, 0}); }),
       {{30, 10}}, {{10, 10}, {30, 30}, {10, 30}}},
      {"pie.wmf", RedWmf([](WmfWriter& w) { w.Record(0x081A, {0, 40, 40, 80, 80, 80, 0, 0}); }),
       {{30, 10}}, {{10, 10}, {30, 30}, {10, 30}}},
      {"chord.emf", RedEmf([](EmfWriter& e) { e.Record(46, {0, 0, 40, 40, 40, 20, 20, 0}); }),
       {{33, 7}}, {{26, 14}, {10, 10}, {30, 30}}},
      {"chord.wmf", RedWmf([](WmfWriter& w) { w.Record(0x0830, {0, 40, 40, 80, 80, 80, 0, 0}); }),
       {{33, 7}}, {{26, 14}, {10, 10}, {30, 30}}},
      {"roundrect.emf", RedEmf([](EmfWriter& e) { e.Record(44, {0, 0, 40, 40, 20, 20}); }),
       {{20, 20}, {20, 1}, {1, 20}}, {{1, 1}, {38, 38}}},
      {"roundrect.wmf", RedWmf([](WmfWriter& w) { w.Record(0x061C, {40, 40, 80, 80, 0, 0}); }),
       {{20, 20}, {20, 1}, {1, 20}}, {{1, 1}, {38, 38}}},
      {"polypolygon.emf",
       RedEmf([](EmfWriter& e) {
         e.Record(91, {0, 0, 30, 30, 2, 8, 4, 4}, Shorts({0, 0, 10, 0, 10, 10, 0, 10, 20, 20, 30, 20, 30, 30, 20, 30}));
       }),
       {{5, 5}, {25, 25}}, {{15, 15}, {35, 5}}},
      {"polypolygon.wmf",
       RedWmf([](WmfWriter& w) {
         w.Record(0x0538, {2, 4, 4, 0, 0, 20, 0, 20, 20, 0, 20, 40, 40, 60, 40, 60, 60, 40, 60});
       }),
       {{5, 5}, {25, 25}}, {{15, 15}, {35, 5}}},
      {"path.emf",
       RedEmf([](EmfWriter& e) {
         e.Record(59, {}).Record(27, {0, 0}).Record(54, {40, 0}).Record(54, {0, 40}).Record(61, {}).Record(60, {});
         e.Record(62, {0, 0, 40, 40});
       }),
       {{5, 5}, {30, 5}}, {{35, 35}, {25, 25}}},
      {"clip.emf", RedEmf([](EmfWriter& e) { e.Record(30, {10, 10, 20, 20}).Record(43, {0, 0, 40, 40}); }),
       {{15, 15}}, {{5, 5}, {25, 25}}},
      {"clip.wmf", RedWmf([](WmfWriter& w) { w.Record(0x0416, {40, 40, 20, 20}).Record(0x041B, {80, 80, 0, 0}); }),
       {{15, 15}}, {{5, 5}, {25, 25}}},
      {"region.emf",  // a region of one rectangle replaces the clip, then an empty one removes it
       RedEmf([](EmfWriter& e) {
         e.Record(30, {0, 0, 5, 5});
         e.Record(75, {48, 5, 32, 1, 1, 16, 20, 20, 30, 30, 20, 20, 30, 30}).Record(43, {0, 0, 40, 40});
         e.Record(75, {0, 5}).Record(43, {40, 40, 48, 48});
       }),
       {{25, 25}, {44, 44}}, {{2, 2}, {15, 15}, {35, 35}}},
      {"himetric.emf",  // hundredths of a millimetre, y up: 10 mm square below the origin is 37.8 pixels
       RedEmf([](EmfWriter& e) { e.Record(17, {3}).Record(43, {0, 0, 1000, -1000}); }),
       {{20, 20}, {36, 36}}, {{42, 20}, {20, 42}}},
      {"patblt.emf",  // a BITBLT without a bitmap fills with the brush
       RedEmf([](EmfWriter& e) {
         e.Record(76, {0, 0, 10, 10, 0, 0, 10, 10, 0x00F00021, 0, 0, 0x3F800000, 0, 0, 0x3F800000, 0, 0, 0, 0, 0, 0, 0, 0});
       }),
       {{5, 5}}, {{15, 15}}},
  };
  for (const Case& c : cases) {
    const QImage image = LoadPanelPicture(Write(c.name, c.bytes));
    std::vector<Pixel> pixels;
    for (QPoint p : c.filled) pixels.push_back({p.x(), p.y(), kRed});
    for (QPoint p : c.empty) pixels.push_back({p.x(), p.y(), kNone});
    ExpectPixels(image, pixels, 0, c.name);
  }
}

TEST_F(PanelPictureTest, MetafileTextIsDrawnInTheTextColour) {
  const std::u16string text = u"HH";
  Bytes utf16;
  for (char16_t c : text) Put16(utf16, c);
  Bytes face;
  for (char16_t c : std::u16string(u"DejaVu Sans")) Put16(face, c);
  face.resize(64, 0);
  Bytes fontTail{0, 0, 0, 238, 0, 0, 0, 0};
  fontTail.insert(fontTail.end(), face.begin(), face.end());

  EmfWriter e;
  e.Record(82, {1, -32, 0, 0, 0, 700}, fontTail).Select(1).Record(24, {Rgb(0, 0, 255)}).Record(18, {1});
  e.Record(84, {0, 0, 0, 0, 1, 0, 0, 4, 4, 2, 76, 0, 0, 0, 0, 0, 0}, utf16);
  WmfWriter w;
  w.Record(0x02FB, {-64, 0, 0, 0, 700, 0, 0xEE00, 0, 0}, {'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's', 0});
  w.Select(0).Record(0x0209, {0, 0xFF}).Record(0x0102, {1}).Record(0x0521, {2, 'H' | ('H' << 8), 8, 8});
  for (const auto& [name, bytes] : {std::pair{std::string("text.emf"), e.Build(96, 48)},
                                    std::pair{std::string("text.wmf"), w.Placeable(96, 48)}}) {
    const QImage image = LoadPanelPicture(Write(name, bytes));
    int inked = 0, stray = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.alpha() == 0) continue;
        EXPECT_GT(c.blue(), 2 * c.red()) << name << " is drawn in the text colour";
        (x >= 4 && x < 60 && y >= 4 && y < 40 ? inked : stray)++;
      }
    EXPECT_GT(inked, 40) << name;
    EXPECT_EQ(stray, 0) << name << ": ink outside the text's place";
  }
}

struct DamageCase {
  std::string name;
  Bytes good;
  std::function<void(Bytes&)> damage;
  bool everyPrefixRefused;  // our own readers insist on the end; Qt's may draw what they got
};

std::vector<DamageCase> DamageCases() {
  const auto put32At = [](Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  return {
      {"a.bmp", FromQt(Quadrants(16, 16), "BMP"), [](Bytes& b) { b[28] = 7; }, true},  // 7 bits a pixel
      {"a.ico", FromQt(Quadrants(16, 16), "ICO"), [=](Bytes& b) { put32At(b, 18, 0xFFFF0000); }, false},  // image offset
      {"a.gif", Gif(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, {kRed, kGreen, kBlue, kWhite}), [](Bytes& b) { b[25] = 0x99; },
       false},  // not an image
      {"a.jpg", Jpeg(16, 16, 3, [](int x, int y) { return QuadrantSample(x, y, 3); }),
       [](Bytes& b) {  // the frame's height becomes 0
         for (std::size_t i = 0; i + 8 < b.size(); ++i)
           if (b[i] == 0xFF && b[i + 1] == 0xC0) b[i + 5] = b[i + 6] = 0;
       },
       true},
      {"a.wmf", DrawingWmf(), [=](Bytes& b) { put32At(b, 22 + 18, 0x7FFFFFFF); }, true},  // first record's size
      {"a.emf", DrawingEmf(), [=](Bytes& b) { put32At(b, 88 + 4, 0xFFFFFFF0); }, true},
  };
}

// Every kind: a damaged, a truncated (half) and an empty file each give an exception.
TEST_F(PanelPictureTest, UnusableFilesOfEveryKindThrow) {
  for (const DamageCase& c : DamageCases()) {
    ASSERT_NO_THROW(LoadPanelPicture(Write(c.name, c.good))) << c.name;
    Bytes damaged = c.good;
    c.damage(damaged);
    const Bytes truncated(c.good.begin(), c.good.begin() + static_cast<long>(c.good.size() / 2));
    for (const auto& [how, bytes] : {std::pair{"damaged", damaged}, std::pair{"truncated", truncated},
                                     std::pair{"empty", Bytes{}}}) {
      const std::string error = ErrorOf(Write(c.name, bytes));
      EXPECT_NE(error, "(no error)") << how << " " << c.name;
      EXPECT_NE(error, "Neznámá přípona grafického souboru.") << how << " " << c.name;
    }
  }
  EXPECT_NE(ErrorOf((FDir.path() + "/missing.bmp").toStdString()), "(no error)");
  QDir(FDir.path()).mkdir("folder.jpg");
  EXPECT_NE(ErrorOf((FDir.path() + "/folder.jpg").toStdString()), "(no error)");
}

// Every single byte of every kind overwritten three ways, and the file cut at every length: a
// picture or EPictureError, nothing else (run under the sanitizers too).
TEST_F(PanelPictureTest, NoByteChangeOrCutEscapesAsAnythingButAPictureError) {
  for (const DamageCase& c : DamageCases()) {
    for (std::size_t i = 0; i < c.good.size(); ++i) {
      for (std::uint8_t value : {std::uint8_t{0}, std::uint8_t{0xFF}, static_cast<std::uint8_t>(c.good[i] ^ 0x80)}) {
        Bytes changed = c.good;
        changed[i] = value;
        try {
          pictures::DecodePicture(c.name, changed);
        } catch (const EPictureError&) {
        }
      }
      bool refused = false;
      try {
        pictures::DecodePicture(c.name, std::span(c.good).first(i));
      } catch (const EPictureError&) {
        refused = true;
      }
      if (c.everyPrefixRefused) {
        EXPECT_TRUE(refused) << c.name << " cut at " << i;
      }
    }
  }
}

// Headers that claim more than a panel picture may take, and saved states nested deeper than any
// drawing needs, are refused before they cost memory.
TEST_F(PanelPictureTest, HugeClaimedSizesAreRefused) {
  Bytes bmp = FromQt(Quadrants(16, 16), "BMP");
  for (std::size_t at : {18u, 22u}) bmp[at + 2] = 0x10;  // 1M x 1M pixels
  WmfWriter w;
  w.Record(0x041B, {0, 0, 10, 10});
  Bytes wmf = w.Placeable(100, 50);
  wmf[14] = 1;  // one unit an inch: 96 pixels a unit, 19200 x 9600
  wmf[15] = 0;
  EmfWriter e;
  Bytes emf = e.Build(96, 48);
  emf[34] = 0x7F;  // the frame's right edge far away
  Bytes gif = Gif(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, {kRed, kGreen, kBlue, kWhite});
  gif[7] = gif[9] = 0xFF;
  Bytes shortGif = Gif(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, {kRed, kGreen, kBlue, kWhite});
  shortGif[6] = shortGif[8] = 0xD0;  // a 2000 x 2000 screen from 45 bytes
  shortGif[7] = shortGif[9] = 0x07;
  // A JPEG header's size set to 65296 x 65296, and to 4000 x 4000: within the size limit, but far
  // more blocks than a file this short can code.
  const auto jpegClaiming = [](int side) {
    Bytes jpeg = Jpeg(16, 16, 3, [](int x, int y) { return QuadrantSample(x, y, 3); });
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
      if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
        jpeg[i + 5] = jpeg[i + 7] = static_cast<std::uint8_t>(side >> 8);
        jpeg[i + 6] = jpeg[i + 8] = static_cast<std::uint8_t>(side);
      }
    return jpeg;
  };
  const Bytes jpeg = jpegClaiming(65296), shortJpeg = jpegClaiming(4000);
  EmfWriter nested;
  for (int i = 0; i < 5000; ++i) nested.Record(33, {});
  for (const auto& [name, bytes] : {std::pair{"big.bmp", bmp}, std::pair{"big.wmf", wmf}, std::pair{"big.emf", emf},
                                    std::pair{"big.gif", gif}, std::pair{"big.jpg", jpeg}, std::pair{"short.jpg", shortJpeg},
                                    std::pair{"nested.emf", nested.Build(24, 24)}})
    EXPECT_NE(ErrorOf(Write(name, bytes)), "(no error)") << name;
  // Refused from the header alone, not after decoding into a 4000 x 4000 or 2000 x 2000 image.
  EXPECT_EQ(ErrorOf(Write("short.jpg", shortJpeg)), "JPEG error: The JPEG file is too short for its picture.");
  EXPECT_EQ(ErrorOf(Write("short.gif", shortGif)), "The file is too short for the picture its header claims.");
  // The smallest a real JPEG gets, one flat colour, still passes that test.
  const Bytes flat = Jpeg(1024, 1024, 3, [](int, int) { return std::vector<int>{40, 90, 200}; });
  EXPECT_EQ(LoadPanelPicture(Write("flat.jpg", flat)).size(), QSize(1024, 1024));
}

TEST_F(PanelPictureTest, OnlyTheListedLowerCaseExtensionsAreKnown) {
  const Bytes bmp = FromQt(Quadrants(16, 16), "BMP");
  QDir(FDir.path()).mkdir("folder.bmp");
  for (const char* name : {"a.BMP", "a.Jpg", "a.JPEG", "a.png", "a.bmp.txt", "noextension", "folder.bmp/inside"})
    EXPECT_EQ(ErrorOf(Write(name, bmp)), "Neznámá přípona grafického souboru.") << name;
  EXPECT_EQ(ErrorOf(""), "Neznámá přípona grafického souboru.");
  EXPECT_EQ(ErrorOf((FDir.path() + "/nothing.png").toStdString()), "Neznámá přípona grafického souboru.");
}

TEST(Checkerboard, BlackTopLeftAndBottomRightGreyElsewhere) {
  const QImage tile = CheckerboardTile();
  ASSERT_EQ(tile.size(), QSize(16, 16));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QColor want = (x < 8) == (y < 8) ? QColor(0, 0, 0) : QColor(128, 128, 128);
      EXPECT_EQ(tile.pixelColor(x, y), want) << x << ", " << y;
    }
}

}  // namespace
