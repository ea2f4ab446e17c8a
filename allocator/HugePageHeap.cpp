// mimalloc's settings for the programs, made as early as a program can: in the executable's
// pre-initialisation, which the loader runs before the libraries' own initialisation (mimalloc's
// and the C++ library's among them). A setting named in the environment (MIMALLOC_*) is left as
// the user gave it.
#include <fcntl.h>
#include <mimalloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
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

// Asks huge pages for the whole mapping that holds `address`, found in /proc/self/maps.
void AskHugePagesForMapping(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  char buffer[4096];
  std::size_t kept = 0;
  for (;;) {
    const ssize_t got = ::read(maps, buffer + kept, sizeof buffer - 1 - kept);
    if (got <= 0) break;
    kept += static_cast<std::size_t>(got);
    buffer[kept] = '\0';
    char* line = buffer;
    // Whole lines only: "start-end perms ...".
    while (char* newline = std::strchr(line, '\n')) {
      char* rest = nullptr;
      const std::uintptr_t start = std::strtoull(line, &rest, 16);
      const std::uintptr_t end = *rest == '-' ? std::strtoull(rest + 1, nullptr, 16) : 0;
      if (start <= at && at < end) {
        (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
        ::close(maps);
        return;
      }
      line = newline + 1;
    }
    kept = static_cast<std::size_t>(buffer + kept - line);
    std::memmove(buffer, line, kept);
  }
  ::close(maps);
}

// The loader may have allocated before this runs (in a program with many libraries it does), and
// mimalloc then took its first memory without asking for huge pages; that memory is asked for
// them now, so that what is not touched yet can still come in huge pages.
void AskHugePagesForFirstMemory() {
  void* probe = std::malloc(1);
  AskHugePagesForMapping(probe);
  std::free(probe);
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
  if (mi_option_is_enabled(mi_option_large_os_pages)) AskHugePagesForFirstMemory();
}

[[gnu::section(".preinit_array"), gnu::used]] void (*const PreInit)(int, char**, char**) =
    ConfigureHeap;

}  // namespace
