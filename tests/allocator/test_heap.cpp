// The programs' heap asks for huge pages from its very first allocation and keeps freed memory,
// unless the environment says otherwise.
#include <gtest/gtest.h>
#include <mimalloc.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "allocator/HeapSettings.h"

namespace {

// The value a MIMALLOC_* variable gives, or `otherwise` when it is not set.
long Setting(const char* variable, long otherwise) {
  const char* value = std::getenv(variable);
  return value ? std::atol(value) : otherwise;
}

// The system's transparent huge page mode: "always", "madvise", "never" (or "" without them).
std::string HugePageMode() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t open = text.find('['), close = text.find(']');
  return open < close && close != std::string::npos ? text.substr(open + 1, close - open - 1) : "";
}

// The THPeligible line of the mapping holding `address` in /proc/self/smaps; -1 when not found.
int HugePageEligible(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream header(line);
    if (header >> std::hex >> start >> dash >> end && dash == '-') {
      inside = start <= at && at < end;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      return std::atoi(line.c_str() + 12);
    }
  }
  return -1;
}

TEST(Heap, SettingsAreTheProgramsUnlessGiven) {
  EXPECT_EQ(mi_option_get(mi_option_large_os_pages), Setting("MIMALLOC_LARGE_OS_PAGES", 1));
  EXPECT_EQ(mi_option_get(KeepFreedMemoryOption),
            Setting(KeepFreedMemoryVariable, KeepFreedMemoryValue));
}

// Blocks of the sizes a notebook's pages take (the page object, a text) come from memory the
// system may back with huge pages, also those from the heap's first memory, which was taken
// before main.
TEST(Heap, BlocksLieInHugePageMemory) {
  const std::string mode = HugePageMode();
  if (mode != "always" && mode != "madvise") GTEST_SKIP() << "no transparent huge pages here";
  // Where they are "always", all memory may have them, asked for or not.
  const int expected = mode == "always" || Setting("MIMALLOC_LARGE_OS_PAGES", 1) ? 1 : 0;
  for (std::size_t size : {112, 512, 64 * 1024}) {
    std::unique_ptr<char[]> block(new char[size]);
    EXPECT_EQ(HugePageEligible(block.get()), expected) << size << " bytes";
  }
}

}  // namespace
