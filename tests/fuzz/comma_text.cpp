// The one-line list shared with the tray program: any text parses, and the list it gives
// survives being encoded and parsed again (the encoding's promise for any list of entries
// without a zero byte, which a parsed entry never holds).
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "common/CommaText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> entries =
      ParseCommaText(std::string_view(reinterpret_cast<const char*>(data), size));
  FUZZ_CHECK(ParseCommaText(EncodeCommaText(entries)) == entries);
  return 0;
}
