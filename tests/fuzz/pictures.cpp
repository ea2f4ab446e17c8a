// The panel's pictures: the first byte picks the kind (as the file's extension would), the rest
// is the file. Any bytes give a picture within the size limits or the decoders' own error.
#include <QGuiApplication>
#include <QImage>
#include <span>

#include "FuzzSupport.h"
#include "pictures/PanelPicture.h"
#include "pictures/PictureDecode.h"
#include "pictures/PictureLimits.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Fonts and image readers need an application object, not a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const names[] = {"p.jpg", "p.wmf", "p.emf", "p.bmp", "p.gif", "p.ico"};
  if (size == 0) return 0;
  const char* name = names[data[0] % std::size(names)];
  try {
    const QImage image = pictures::DecodePicture(name, std::span(data + 1, size - 1));
    FUZZ_CHECK(!image.isNull());
    FUZZ_CHECK(image.width() <= pictures::kMaxSide && image.height() <= pictures::kMaxSide);
    FUZZ_CHECK(std::int64_t{image.width()} * image.height() <= pictures::kMaxPixels);
  } catch (const EPictureError&) {
  }
  return 0;
}
