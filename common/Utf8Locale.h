// Qt reads and writes file names, arguments and terminal text as UTF-8 only. Under a locale of
// another character set (often plain "C" in scripts, cron jobs and containers) it switches to
// C.UTF-8 by itself and, from Qt 6.8 on, says so on standard error, where our programs print only
// their own messages. Switching before Qt starts keeps the same effect without the message, and
// leaves the user's other locale categories as they are unless LC_ALL overrides them all.
#pragma once

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

inline void UseUtf8CharacterType() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  setenv(std::getenv("LC_ALL") && *std::getenv("LC_ALL") ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "");
}
