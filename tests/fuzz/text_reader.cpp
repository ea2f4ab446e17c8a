// Plain text with underlined titles (.txt): every file is text, so every input must load.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TAppDocument document;
  FUZZ_CHECK(LoadFuzzDocument(document, "input.txt", data, size));
  // The reader ends every text with one line break, whatever the file had there.
  for (std::int32_t g = 0; g < document.Groups().Count(); ++g) {
    const TZBDGroup& group = *document.Groups().Items(g);
    FUZZ_CHECK(group.Text().ends_with("\r\n"));
    for (std::int32_t p = 0; p < group.Pages().Count(); ++p)
      FUZZ_CHECK(group.Pages().Items(p)->Text().ends_with("\r\n"));
  }
  return 0;
}
