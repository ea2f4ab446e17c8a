// The heap setting that keeps freed memory with the process, under the name each mimalloc
// version gives it: 2.0 (Debian 12) never decommits; 2.1 and later (Debian 13 has 3.x) never purge.
#pragma once

#include <mimalloc.h>

#if MI_MALLOC_VERSION >= 210
inline constexpr mi_option_t KeepFreedMemoryOption = mi_option_purge_delay;
inline constexpr const char* KeepFreedMemoryVariable = "MIMALLOC_PURGE_DELAY";
inline constexpr long KeepFreedMemoryValue = -1;
#else
inline constexpr mi_option_t KeepFreedMemoryOption = mi_option_allow_decommit;
inline constexpr const char* KeepFreedMemoryVariable = "MIMALLOC_ALLOW_DECOMMIT";
inline constexpr long KeepFreedMemoryValue = 0;
#endif
