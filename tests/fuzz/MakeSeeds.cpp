// Writes the starting inputs of every fuzz corpus: small valid files made by the program's own
// writers (and the picture tests' file makers). Usage: fuzz_make_seeds CORPUS-FOLDER
// Each corpus then grows by what the fuzzer finds; run this only to start a corpus afresh.
#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/CommaText.h"
#include "core/AppDocument.h"
#include "core/ExtendedMemoryStream.h"
#include "lock/DocumentLock.h"
#include "pictures/PictureFiles.h"
#include "platform/RegistryHive.h"

namespace {

std::filesystem::path Root;

void Write(const std::string& corpus, const std::string& name, std::string_view bytes) {
  std::filesystem::create_directories(Root / corpus);
  std::ofstream(Root / corpus / ("seed-" + name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WritePicture(int kind, const std::string& name, const Bytes& bytes) {
  std::string data(1, static_cast<char>(kind));  // the target's extension index
  data.append(bytes.begin(), bytes.end());
  Write("pictures", name, data);
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two groups with three pages between them, one page active.
void FillNotebook(TAppDocument& document) {
  for (int g = 0; g < 2; ++g) {
    auto group = std::make_unique<TZBDGroup>();
    group->SetName(g ? "Druh\xE1" : "Prvn\xED");
    group->SetExpanded(g == 0);
    group->SetTag(static_cast<std::uint8_t>(g * 3));
    group->SetText("skupina\r\n");
    for (int p = 0; p < (g ? 1 : 2); ++p) {
      auto page = std::make_unique<TZBDPage>();
      page->SetName("Strana " + std::to_string(p + 1));
      page->SetText("text\r\ndal\x9A\xED \xF8\xE1" "dek");
      page->SetSelStart(2);
      page->SetSelLength(p);
      group->Pages().Add(std::move(page));
    }
    document.Groups().Add(std::move(group));
  }
  document.SetActive(0, 1);
}

void DocumentSeeds() {
  const std::filesystem::path temp = std::filesystem::temp_directory_path() / "zabo-seeds";
  std::filesystem::create_directories(temp);
  for (const char* ext : {".zbd", ".cvd", ".txt"}) {
    const std::string corpus = ext == std::string(".zbd") ? "native_reader"
                               : ext == std::string(".cvd") ? "cvd_reader"
                                                            : "text_reader";
    TAppDocument document;
    FillNotebook(document);
    document.SetFileName((temp / (std::string("notebook") + ext)).string());
    document.SaveDocument();
    Write(corpus, "notebook", FileBytes(document.FileName()));
    TAppDocument empty;
    empty.SetFileName((temp / (std::string("empty") + ext)).string());
    empty.SaveDocument();
    Write(corpus, "empty", FileBytes(empty.FileName()));
  }
  std::filesystem::remove_all(temp);
  // Text before the first title, CR LF, lone LF and lone CR, a page without a group; UTF-8 with
  // and without the byte-order mark.
  Write("text_reader", "breaks", "intro\r\n\r\nGroup\n=====\r\ngroup text\rPage\r\n----\nbody\n\nlast");
  Write("text_reader", "page-first", "Page\n----\nno group yet\r\nGroup\r\n=====\r\n");
  Write("text_reader", "utf8", "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\n==========\n\xC4\x8D\xC3\xA1p\n");
  Write("text_reader", "bom", "\xEF\xBB\xBFTitle\r\n=====\r\n\xC3\xA9\r\n");
}

// Locked with the locked_reader target's password and limits.
void LockedSeeds() {
  struct : IPasswordSource {
    std::optional<TSecret> Password(const std::string&, bool) override { return std::nullopt; }
  } nobody;
  TDocumentLock lock(nobody);
  SetKdfLimitsForTests(TKdfLimits{1, 8});
  const std::filesystem::path temp = std::filesystem::temp_directory_path() / "zabo-seeds";
  std::filesystem::create_directories(temp);
  TAppDocument notebook, empty, fresh;
  FillNotebook(notebook);
  fresh.NewDocument();
  for (const auto& [name, document] : {std::pair{"notebook", &notebook}, {"empty", &empty}, {"new", &fresh}}) {
    document->SetServices({.Lock = &lock});
    document->SetLockKey(MakeLockKey("fuzz"));
    document->SetFileName((temp / name).string());
    document->SaveDocument();
    Write("locked_reader", name, FileBytes(document->FileName()));
  }
  std::filesystem::remove_all(temp);
  SetKdfLimitsForTests(std::nullopt);
}

void RecordSeeds() {
  TAppDocument document;
  FillNotebook(document);
  TExtendedMemoryStream page, group;
  document.Groups().Items(0)->Pages().Items(1)->WriteToStream(page);
  document.Groups().Items(0)->WriteToStream(group);
  Write("records", "page", page.Data());
  Write("records", "group", group.Data());
}

void CommaTextSeeds() {
  Write("comma_text", "recent",
        EncodeCommaText({"/home/eva/pozn\xC3\xA1mky.zbd", "/tmp/a b.cvd", "say \"hi\", twice", ""}));
  Write("comma_text", "hand", " a, \"b\"\"c\" ,\"open,d\t,e");
}

void HiveSeeds() {
  TRegNode root;
  const std::vector<std::string> key = SplitRegKey("Software\\Vantorel\\Zabo");
  ApplyRegOp(root, {TRegOp::SetValue, key, "", TRegValue::String("default")});
  ApplyRegOp(root, {TRegOp::SetValue, key, "Path \"quoted\"", TRegValue::String("C:\\x\\y \xC4\x8D")});
  ApplyRegOp(root, {TRegOp::SetValue, key, "Width", TRegValue::DWord(0x1234)});
  ApplyRegOp(root, {TRegOp::SetValue, key, "Blob", TRegValue::Binary(std::string(40, '\x7F'))});
  ApplyRegOp(root, {TRegOp::SetValue, key, "Multi", TRegValue{7, std::string("a\0b\0\0", 5)}});
  ApplyRegOp(root, {TRegOp::SetValue, key, "Control", TRegValue::String("tab\there")});
  ApplyRegOp(root, {TRegOp::CreateKey, SplitRegKey("Software\\Vantorel\\ZaboTray\\Empty"), {}, {}});
  Write("hive", "written", FormatHive(root));
  Write("hive", "hand",
        "REGEDIT4\r\n; a comment\r\n[HKCU\\A\\B]\r\n@=\"x\"\r\n\"n\"=dword:ffffffff\r\n"
        "\"h\"=hex:01,02,\\\r\n  03\r\n\"gone\"=-\r\n[-HKEY_CURRENT_USER\\A\\C]\r\n\"orphan\"=hex(2):41,00\r\n");
}

void PictureSeeds() {
  enum { Jpg, Wmf, Emf, Bmp, Gif, Ico };
  WritePicture(Jpg, "rgb.jpg", Jpeg(8, 8, 3, [](int x, int y) { return std::vector<int>{x * 30, y * 30, 128}; }));
  WritePicture(Jpg, "grey.jpg", Jpeg(8, 8, 1, [](int x, int y) { return std::vector<int>{(x + y) * 15}; }));
  WritePicture(Jpg, "cmyk.jpg", Jpeg(8, 8, 4, [](int x, int y) { return std::vector<int>{x * 30, y * 30, 0, 40}; }));

  Bytes dib = DibHeader2x2();
  const Bytes bits = DibBits2x2();
  dib.insert(dib.end(), bits.begin(), bits.end());
  const std::uint32_t srcCopy = 0x00CC0020;
  WmfWriter w;
  w.Brush(Rgb(255, 0, 0)).NullPen().Select(0).Select(1);
  w.Record(0x041B, {60, 100, 20, 20});                             // rectangle
  w.Brush(Rgb(0, 0, 255)).Select(2).Record(0x0418, {80, 180, 20, 120});  // ellipse
  w.Brush(Rgb(0, 255, 0)).Select(3).Record(0x0324, {3, 0, 100, 40, 100, 0, 60});  // polygon
  w.Record(0x0214, {90, 100}).Record(0x0213, {90, 198});           // move, line
  w.Record(0x081A, {0, 40, 40, 80, 80, 80, 0, 0});                 // pie
  Bytes text;
  Put16(text, 2);
  text.insert(text.end(), {'H', 'i'});
  Put16(text, 10);
  Put16(text, 10);
  w.Record(0x0521, {}, text);                                      // text out
  w.Record(0x0F43, {int(srcCopy & 0xFFFF), int(srcCopy >> 16), 0, 2, 2, 0, 0, 16, 16, 0, 0}, dib);
  WritePicture(Wmf, "placeable.wmf", w.Placeable(50, 25));
  WritePicture(Wmf, "plain.wmf", w.Plain());

  Bytes triangle;
  for (int v : {0, 50, 20, 50, 0, 30}) Put16(triangle, v);
  EmfWriter e;
  e.Brush(1, Rgb(255, 0, 0)).Select(1).Select(0x80000008);
  e.Record(43, {10, 10, 50, 30});                                  // rectangle
  e.Brush(3, Rgb(0, 255, 0)).Select(3).Record(86, {0, 30, 20, 50, 3}, triangle);  // polygon16
  e.Record(59, {}).Record(27, {5, 5}).Record(54, {40, 5}).Record(60, {}).Record(64, {0, 0, 10, 10});  // a path
  e.Record(35, {0x3F800000, 0, 0, 0x3F800000, 0, 0});              // world transform
  e.Record(33, {}).Record(34, {-1});                               // save, restore
  e.Record(47, {0, 0, 40, 40, 40, 20, 20, 0});                     // pie
  e.Record(81, {0, 0, 7, 7, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, srcCopy, 8, 8}, dib);
  WritePicture(Emf, "drawing.emf", e.Build(48, 24));

  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  image.setPixelColor(1, 1, QColor(250, 0, 0));
  WritePicture(Bmp, "rgb.bmp", FromQt(image, "bmp"));
  WritePicture(Bmp, "indexed.bmp", FromQt(image.convertToFormat(QImage::Format_Indexed8), "bmp"));
  WritePicture(Gif, "q.gif", ::Gif(4, 2, {0, 1, 2, 3, 3, 2, 1, 0}, {Qt::red, Qt::green, Qt::blue, Qt::white}));
  WritePicture(Ico, "icon.ico", FromQt(image, "ico"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
    return 2;
  }
  Root = argv[1];
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  DocumentSeeds();
  LockedSeeds();
  RecordSeeds();
  CommaTextSeeds();
  HiveSeeds();
  PictureSeeds();
  return 0;
}
