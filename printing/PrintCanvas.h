// The surface the print layout draws on: a printer job, or a recording canvas in the tests.
// Texts are document bytes (code page 1250); a canvas turns them into characters itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/AppDocument.h"

class IPrintCanvas {
 public:
  virtual ~IPrintCanvas() = default;
  // The job: one begin, then sheets; the first sheet exists as soon as the job has begun.
  virtual void BeginJob(std::string_view title) = 0;
  virtual void EndJob() = 0;
  // Ends a failed job so that nothing is left open; safe after a failed BeginJob.
  virtual void AbortJob() = 0;
  virtual void NewSheet() = 0;
  // 1 for the first sheet of the job.
  virtual std::int32_t SheetNumber() const = 0;
  // The printable area in pixels, and the pixels per inch along the width of the page.
  virtual std::int32_t PageWidth() const = 0;
  virtual std::int32_t PageHeight() const = 0;
  virtual std::int32_t XResolution() const = 0;

  virtual void SelectFont(const TFontSpec& font) = 0;
  // In the current font; an empty text has no height.
  virtual std::int32_t TextWidth(std::string_view text) = 0;
  virtual std::int32_t TextHeight(std::string_view text) = 0;
  // (x, y) is the top left corner of the text.
  virtual void TextOut(std::int32_t x, std::int32_t y, std::string_view text) = 0;
};
