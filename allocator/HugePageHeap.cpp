// mimalloc's settings for the programs, made as early as a program can: in the executable's
// pre-initialisation, which the loader runs before the libraries' own initialisation (mimalloc's
// and the C++ library's among them). The loader itself allocates nothing from the heap before
// that, so the heap's very first memory is already taken with these settings. A setting named in
// the environment (MIMALLOC_*) is left as the user gave it.
#include <mimalloc.h>

#include <cstddef>
#include <cstring>

#include "allocator/HeapSettings.h"

namespace {

bool Given(char** environment, const char* variable) {
  const std::size_t length = std::strlen(variable);
  for (char** entry = environment; entry && *entry; ++entry)
    if (std::strncmp(*entry, variable, length) == 0 && (*entry)[length] == '=') return true;
  return false;
}

void SetUnlessGiven(char** environment, mi_option_t option, const char* variable, long value) {
  if (!Given(environment, variable)) mi_option_set(option, value);
}

void ConfigureHeap(int, char**, char** environment) {
  // Memory comes in 2 MiB pages where the system allows it: explicitly reserved huge pages, or
  // else transparent ones asked for with madvise (enough where THP is "madvise", Debian's
  // default; where it is "never" the pages stay small and nothing else changes).
  SetUnlessGiven(environment, mi_option_large_os_pages, "MIMALLOC_LARGE_OS_PAGES", 1);
  // Freed memory stays with the process for the next allocations instead of going back to the
  // system and being faulted in again page by page: zabo-doc dump frees and allocates its
  // output runs over and over. The system allocator before kept it too.
  SetUnlessGiven(environment, KeepFreedMemoryOption, KeepFreedMemoryVariable, KeepFreedMemoryValue);
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const PreInit)(int, char**, char**) =
    ConfigureHeap;

}  // namespace
