// The settings hive, a text a person may have edited: any bytes parse into a tree (with the first
// line not understood reported), and the tree as the program writes it reads back unchanged and
// without complaint.
#include <string_view>

#include "FuzzSupport.h"
#include "platform/RegistryHive.h"

namespace {

void CheckSame(const TRegNode& a, const TRegNode& b) {
  FUZZ_CHECK(a.Name == b.Name);
  FUZZ_CHECK(a.Values == b.Values);
  FUZZ_CHECK(a.Keys.size() == b.Keys.size());
  for (std::size_t k = 0; k < a.Keys.size(); ++k) CheckSame(a.Keys[k], b.Keys[k]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const THiveText parsed = ParseHive(std::string_view(reinterpret_cast<const char*>(data), size));
  const THiveText again = ParseHive(FormatHive(parsed.Root));
  FUZZ_CHECK(again.FirstBadLine == 0);
  CheckSame(parsed.Root, again.Root);
  return 0;
}
