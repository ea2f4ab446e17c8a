// The earlier program's notebooks (.cvd): any bytes are read or refused with the reader's error,
// and what is read survives a save in the same format and a second read unchanged.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TAppDocument document;
  if (LoadFuzzDocument(document, "input.cvd", data, size))
    CheckSavedAndReadBack(document, "saved.cvd", false);
  return 0;
}
