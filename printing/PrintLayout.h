// The document's print operation without the toolkit: entries laid out on a canvas with word
// wrap and new sheets, the whole document or the active item, in complete copies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "PrintCanvas.h"
#include "core/AppDocument.h"

// Millimetres to pixels at the given pixels per inch, to the nearest pixel.
std::int32_t MmToPixels(std::int32_t mm, std::int32_t pixelsPerInch);

// "Tiskne se strana %d..." with the given sheet number.
std::string PrintProgressText(std::int32_t sheet);

class TPrintLayout {
 public:
  // Told the current sheet number at every entry and every new sheet.
  using TProgress = std::function<void(std::int32_t sheet)>;

  TPrintLayout(TAppDocument& document, IPrintCanvas& canvas, TProgress progress = {});

  // Runs the whole job: begins it under "<DisplayName> - Zabo", turns the document's margins
  // into pixels (they stay so afterwards), prints and ends it. A failure aborts the job and
  // propagates.
  void Run();

  // The pieces, public for the tests: they draw into a job that has begun.
  void ConvertMargins();
  void PrintEntry(const std::string& title, const std::string& text);
  void PrintWrapped(std::string_view s);
  std::int32_t Y() const { return FY; }

 private:
  void PrintAll();
  void PrintActive();
  void ShowPrintProgress();
  void StartSheet();
  void Output(std::string_view t);

  TAppDocument& FDocument;
  IPrintCanvas& FCanvas;
  TProgress FProgress;
  std::int32_t FY = 0;
};
