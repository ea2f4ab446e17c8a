// The program's own notebooks (.zbd): any bytes are read or refused with the reader's error, and
// what is read survives a save and a second read unchanged.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TAppDocument document;
  if (LoadFuzzDocument(document, "input.zbd", data, size))
    CheckSavedAndReadBack(document, "saved.zbd", true);
  return 0;
}
