// mimalloc's settings for the programs, made as early as a program can: in the executable's
// pre-initialisation, which the loader runs before the libraries' own initialisation (mimalloc's
// and the C++ library's among them). The loader itself allocates nothing from the heap before
// that, so the heap's very first memory is already taken with these settings. They are defaults:
// mimalloc has not read its settings from the environment yet, and a MIMALLOC_* variable the user
// gives still wins when it does.
#include <mimalloc.h>

#include "allocator/HeapSettings.h"

namespace {

void ConfigureHeap(int, char**, char**) {
  // Memory comes in 2 MiB pages where the system allows it: explicitly reserved huge pages, or
  // else transparent ones asked for with madvise (enough where THP is "madvise", Debian's
  // default; where it is "never" the pages stay small and nothing else changes).
  mi_option_set_default(mi_option_large_os_pages, 1);
  // Freed memory stays with the process for the next allocations instead of going back to the
  // system and being faulted in again page by page: zabo-doc dump frees and allocates its
  // output runs over and over. The system allocator before kept it too.
  mi_option_set_default(KeepFreedMemoryOption, KeepFreedMemoryValue);
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const PreInit)(int, char**, char**) =
    ConfigureHeap;

}  // namespace
