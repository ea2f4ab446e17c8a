#include "pictures/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "pictures/PictureLimits.h"

namespace pictures {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg's own handler calls exit(); ours returns to the decoder.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// libjpeg patches over a truncated or corrupt stream with grey and only warns; we want to know.
// Stray bytes between markers and odd JFIF/Adobe versions are common in good files and are kept.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level != -1) return;
  switch (cinfo->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
      return;
    default:
      ErrorExit(cinfo);
  }
}

struct Job {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
};

// Kept apart from C++ objects: nothing here has a destructor that a longjmp could skip.
bool Decode(Job& job, const std::uint8_t* data, std::size_t size, QImage* out) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  if (setjmp(job.err.jump)) return false;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  const std::int64_t width = cinfo.image_width, height = cinfo.image_height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      width * height > kMaxPixels) {
    std::snprintf(job.err.message, sizeof job.err.message, "The JPEG picture is too large.");
    return false;
  }
  // Huffman coding spends at least one bit on every 8 x 8 block of the fullest component, so a
  // file this short cannot hold the picture its header claims: refuse it before allocating.
  if (!cinfo.arith_code && width * height > 512 * static_cast<std::int64_t>(size)) {
    std::snprintf(job.err.message, sizeof job.err.message, "The JPEG file is too short for its picture.");
    return false;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  cinfo.out_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *out = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  if (out->isNull()) {
    std::snprintf(job.err.message, sizeof job.err.message, "Not enough memory for the JPEG picture.");
    return false;
  }
  JSAMPARRAY cmykRow = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                         JPOOL_IMAGE, cinfo.output_width * 4, 1)
                            : nullptr;
  // Adobe writes CMYK inverted (0 = full ink); everyone else follows it.
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    uchar* line = out->scanLine(static_cast<int>(cinfo.output_scanline));
    if (!cmyk) {
      JSAMPROW row = line;
      jpeg_read_scanlines(&cinfo, &row, 1);
      continue;
    }
    jpeg_read_scanlines(&cinfo, cmykRow, 1);
    const JSAMPLE* s = cmykRow[0];
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x, s += 4, line += 3) {
      const int k = inverted ? s[3] : 255 - s[3];
      for (int c = 0; c < 3; ++c) line[c] = static_cast<uchar>((inverted ? s[c] : 255 - s[c]) * k / 255);
    }
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

QImage DecodeJpeg(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw EPictureError("The JPEG file is empty.");
  Job job{};
  job.cinfo.err = jpeg_std_error(&job.err.pub);
  job.err.pub.error_exit = ErrorExit;
  job.err.pub.emit_message = EmitMessage;
  job.err.message[0] = '\0';
  QImage image;
  volatile bool ok = false;
  if (!setjmp(job.err.jump)) {
    jpeg_create_decompress(&job.cinfo);
    ok = Decode(job, bytes.data(), bytes.size(), &image);
  }
  jpeg_destroy_decompress(&job.cinfo);
  if (!ok) throw EPictureError(std::string("JPEG error: ") + job.err.message);
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace pictures
