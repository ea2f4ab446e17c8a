// Which running Zabo has which notebook open, so that a second window on the same file is not
// opened unasked. Each Zabo keeps one small file in the user's runtime folder
// ($XDG_RUNTIME_DIR/zabo-open/<pid>-<start>.lock) naming itself and its document's file, in the
// recovery locks' format; a record whose owner no longer runs counts for nothing and is cleared.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "recovery/ProcessIdentity.h"

class TOpenFileRecord {
 public:
  // No folder: nothing is recorded and no file is ever open elsewhere.
  explicit TOpenFileRecord(std::filesystem::path folder = DefaultFolder(),
                           TProcessIdentity self = CurrentProcess());
  ~TOpenFileRecord();
  TOpenFileRecord(const TOpenFileRecord&) = delete;
  TOpenFileRecord& operator=(const TOpenFileRecord&) = delete;

  // zabo-open in the runtime folder the tray link uses; empty when there is none.
  static std::filesystem::path DefaultFolder();

  // This Zabo now has `path` open (replacing what it had), or nothing.
  void Claim(const std::string& path) noexcept;
  void Release() noexcept;
  // Another running Zabo has `path` open.
  bool OpenElsewhere(const std::string& path) const;

  std::filesystem::path OwnRecord() const;

 private:
  std::filesystem::path FFolder;
  TProcessIdentity FSelf;
};
