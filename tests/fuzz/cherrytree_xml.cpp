// The CherryTree XML reader (".ctd") on any bytes: a refusal is the reader's own error and leaves
// nothing behind; what it keeps hangs together and goes through the native format unchanged.
#include "FuzzSupport.h"
#include "interchange/Import.h"
#include "interchange/InterchangeText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TAppDocument document;
  TImportReport report;
  TOutlineBuilder builder(document, report);
  try {
    ImportCherryTreeXml(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.ctd",
                        builder);
  } catch (const EInterchangeError&) {
    FUZZ_CHECK(document.Groups().Count() == 0);
    return 0;
  }
  CheckDocumentConsistent(document);
  FUZZ_CHECK(report.Notes.size() <= TImportReport::MaxNotes);
  FUZZ_CHECK(report.LostCharacters >= 0);
  if (document.Groups().Count() > 0) CheckSavedAndReadBack(document, "cherrytree.zbd", false);
  return 0;
}
