// Small picture files of every kind, written by the tests themselves.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Little-endian appends.
inline void Put16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::int64_t v) {
  Put16(b, static_cast<int>(v & 0xFFFF));
  Put16(b, static_cast<int>((v >> 16) & 0xFFFF));
}
inline std::uint32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// A 2 x 2 bottom-up 24-bit DIB (header and bits): red, green on the top row, blue, white below.
inline Bytes DibHeader2x2() {
  Bytes b;
  for (std::int64_t v : {40, 2, 2}) Put32(b, v);
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  return b;
}
inline Bytes DibBits2x2() {
  // Rows bottom first, pixels as B, G, R, each row padded to 4 bytes.
  return {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};
}

// A placeable WMF: its frame is `width` x `height` pixels, 2 logical units a pixel.
class WmfWriter {
 public:
  WmfWriter& Record(int function, std::initializer_list<int> words, const Bytes& tail = {}) {
    Put32(FRecords, 3 + static_cast<std::int64_t>(words.size()) + static_cast<std::int64_t>(tail.size() + 1) / 2);
    Put16(FRecords, function);
    for (int w : words) Put16(FRecords, w);
    FRecords.insert(FRecords.end(), tail.begin(), tail.end());
    if (tail.size() % 2) FRecords.push_back(0);
    return *this;
  }
  WmfWriter& Brush(std::uint32_t colour) { return Record(0x02FC, {0, int(colour & 0xFFFF), int(colour >> 16), 0}); }
  WmfWriter& NullPen() { return Record(0x02FA, {5, 0, 0, 0, 0}); }
  WmfWriter& Select(int index) { return Record(0x012D, {index}); }
  Bytes Placeable(int width, int height) const {
    Bytes b;
    Put32(b, 0x9AC6CDD7);
    Put16(b, 0);
    for (int v : {0, 0, width * 2, height * 2, 192}) Put16(b, v);  // 192 units an inch: 2 a pixel
    Put32(b, 0);
    Put16(b, 0);
    const Bytes rest = Plain();
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
  }
  Bytes Plain() const {
    Bytes b;
    for (int v : {1, 9, 0x0300}) Put16(b, v);
    Put32(b, 9 + static_cast<std::int64_t>(FRecords.size() / 2) + 3);
    Put16(b, 8);
    Put32(b, 0);
    Put16(b, 0);
    b.insert(b.end(), FRecords.begin(), FRecords.end());
    for (int v : {3, 0, 0}) Put16(b, v);  // META_EOF
    return b;
  }

 private:
  Bytes FRecords;
};

// An EMF whose frame is `width` x `height` pixels on a 96 dpi reference device: logical units
// (MM_TEXT) are the picture's pixels. Both sizes must be multiples of 24.
class EmfWriter {
 public:
  EmfWriter& Record(std::uint32_t type, std::initializer_list<std::int64_t> values, const Bytes& tail = {}) {
    Bytes body;
    for (std::int64_t v : values) Put32(body, v);
    body.insert(body.end(), tail.begin(), tail.end());
    while (body.size() % 4) body.push_back(0);
    Put32(FRecords, type);
    Put32(FRecords, 8 + static_cast<std::int64_t>(body.size()));
    FRecords.insert(FRecords.end(), body.begin(), body.end());
    ++FCount;
    return *this;
  }
  EmfWriter& Brush(int index, std::uint32_t colour) { return Record(39, {index, 0, colour, 0}); }
  EmfWriter& Select(std::int64_t index) { return Record(37, {index}); }
  Bytes Build(int width, int height) const {
    Bytes b;
    const std::int64_t frameW = width * 2540 / 96, frameH = height * 2540 / 96;
    for (std::int64_t v : {std::int64_t{1}, std::int64_t{88}, std::int64_t{0}, std::int64_t{0},
                           std::int64_t{width - 1}, std::int64_t{height - 1}, std::int64_t{0}, std::int64_t{0}, frameW,
                           frameH, std::int64_t{0x464D4520}, std::int64_t{0x10000}})
      Put32(b, v);
    Put32(b, 88 + static_cast<std::int64_t>(FRecords.size()) + 20);
    Put32(b, FCount + 2);
    Put16(b, 16);
    Put16(b, 0);
    for (std::int64_t v : {0, 0, 0, 960, 960, 254, 254}) Put32(b, v);
    b.insert(b.end(), FRecords.begin(), FRecords.end());
    for (std::int64_t v : {14, 20, 0, 0, 20}) Put32(b, v);  // EMR_EOF
    return b;
  }

 private:
  Bytes FRecords;
  int FCount = 0;
};

// A GIF of palette indexes 0..3 without real compression: a clear code after every two pixels
// keeps the LZW codes at three bits.
inline Bytes Gif(int width, int height, const std::vector<int>& pixels, const std::vector<QColor>& palette) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  Put16(b, width);
  Put16(b, height);
  b.insert(b.end(), {0x81, 0, 0});  // global table of 4 colours
  for (int i = 0; i < 4; ++i) {
    const QColor c = palette[i];
    b.insert(b.end(), {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())});
  }
  b.push_back(0x2C);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, width);
  Put16(b, height);
  b.push_back(0);
  b.push_back(2);  // minimum code size
  std::vector<int> codes;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i % 2 == 0) codes.push_back(4);
    codes.push_back(pixels[i]);
  }
  codes.push_back(5);
  Bytes data;
  std::uint32_t acc = 0;
  int bits = 0;
  for (int code : codes) {
    acc |= static_cast<std::uint32_t>(code) << bits;
    bits += 3;
    while (bits >= 8) {
      data.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) data.push_back(static_cast<std::uint8_t>(acc));
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - at);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

// A JPEG through libjpeg's compressor: `components` 1 (grey), 3 (RGB) or 4 (Adobe CMYK, stored
// inverted as Adobe writes it); `pixel` gives the samples of (x, y).
Bytes Jpeg(int width, int height, int components, const std::function<std::vector<int>(int, int)>& pixel);

inline Bytes FromQt(const QImage& image, const char* format) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return Bytes(data.begin(), data.end());
}
