#include "pictures/PanelPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "pictures/Dib.h"
#include "pictures/JpegDecoder.h"
#include "pictures/Metafile.h"
#include "pictures/PictureDecode.h"
#include "pictures/PictureLimits.h"

namespace {

using pictures::kMaxFileBytes;

enum class Kind { Bmp, Gif, Ico, Jpeg, Wmf, Emf };

Kind KindOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot);
  if (ext == ".bmp") return Kind::Bmp;
  if (ext == ".gif") return Kind::Gif;
  if (ext == ".ico") return Kind::Ico;
  if (ext == ".jpg" || ext == ".jpeg") return Kind::Jpeg;
  if (ext == ".wmf") return Kind::Wmf;
  if (ext == ".emf") return Kind::Emf;
  throw EPictureError("Neznámá přípona grafického souboru.");
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  // A folder or a pipe under a picture's name is no picture, and reading a pipe could wait forever.
  std::error_code error;
  if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error))
    throw EPictureError("The file " + path + " is not a regular file.");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EPictureError("Cannot open file " + path + ": " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw EPictureError("Cannot read file " + path);
  if (static_cast<std::uint64_t>(size) > kMaxFileBytes) throw EPictureError("The file " + path + " is too large.");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw EPictureError("Cannot read file " + path);
  return bytes;
}

// Qt's readers, held to the same size limits as our own decoders.
QImage ReadWithQt(std::span<const std::uint8_t> bytes, const char* format) {
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(false);
  reader.setAllocationLimit(static_cast<int>(pictures::kMaxPixels * 4 / (1024 * 1024)));
  const QSize size = reader.size();
  if (size.isValid()) pictures::CheckJustifiedBy(size.width(), size.height(), bytes.size());
  QImage image;
  if (!reader.read(&image) || image.isNull())
    throw EPictureError("The picture is damaged: " + reader.errorString().toStdString());
  pictures::CheckPictureSize(image.width(), image.height());
  return image;
}

}  // namespace

QImage LoadPanelPicture(const std::string& path) {
  KindOf(path);  // an unknown extension is refused before the file is touched
  return pictures::DecodePicture(path, ReadWholeFile(path));
}

QImage pictures::DecodePicture(const std::string& name, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw EPictureError("The file " + name + " is empty.");
  switch (KindOf(name)) {
    case Kind::Bmp: return pictures::DecodeBmpFile(bytes);
    case Kind::Gif: return ReadWithQt(bytes, "gif");
    case Kind::Ico: return ReadWithQt(bytes, "ico");
    case Kind::Jpeg: return pictures::DecodeJpeg(bytes);
    case Kind::Wmf: return pictures::DecodeWmf(bytes);
    case Kind::Emf: return pictures::DecodeEmf(bytes);
  }
  throw EPictureError("Neznámá přípona grafického souboru.");
}

QImage CheckerboardTile(qreal ratio) {
  const int pixels = std::max(1, qRound(16 * ratio)), half = pixels / 2;
  QImage tile(pixels, pixels, QImage::Format_RGB32);
  tile.fill(QColor(0, 0, 0));
  QPainter painter(&tile);
  painter.fillRect(half, 0, pixels - half, half, QColor(128, 128, 128));
  painter.fillRect(0, half, half, pixels - half, QColor(128, 128, 128));
  painter.end();
  tile.setDevicePixelRatio(pixels / 16.0);
  return tile;
}
