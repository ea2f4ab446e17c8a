// A desktop opener ("xdg-open") of the test's own, first on PATH while it lives: it notes each
// argument it gets on a line of its log, waits a moment like a real one and exits with the
// status the test chose.
#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <cstdlib>
#include <string>

#include "support/TempFiles.h"

class TStubOpener {
 public:
  explicit TStubOpener(int exitStatus, double seconds = 0.3) {
    const std::string script = FDir.Path("xdg-open");
    WriteBytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + Log() +
                           "'; done\nsleep " + std::to_string(seconds) + "\nexit " +
                           std::to_string(exitStatus) + "\n");
    ::chmod(script.c_str(), 0755);
    FSavedPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(FDir.Root().string()) + ":" + FSavedPath);
  }
  ~TStubOpener() { qputenv("PATH", FSavedPath); }
  TStubOpener(const TStubOpener&) = delete;
  TStubOpener& operator=(const TStubOpener&) = delete;

  std::string Log() const { return FDir.Path("arguments"); }
  // The arguments of every run so far, one a line.
  std::string Arguments() const { return ReadBytes(Log()); }

 private:
  TTempDir FDir;
  QByteArray FSavedPath;
};
