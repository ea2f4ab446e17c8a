// Locked copies of the large notebook for the benchmarks: one password, given without a question
// shown, and keys as cheap or as dear as asked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "../tests/support/NoListeners.h"
#include "core/AppDocument.h"
#include "lock/DocumentLock.h"

constexpr std::string_view BenchPassword = "benchmark heslo";

// Argon2id's smallest limits: a file locked with them costs next to nothing to derive, so the
// container's own cost shows. The programs accept such a file (it asks for less than theirs).
constexpr TKdfLimits CheapKdfLimits{1, 8};

inline TSecret BenchPasswordSecret() {
  return TSecret::CopyOf(BenchPassword);
}

// Gives the password once; asked again (it was wrong), gives up, so the open fails.
class TBenchPassword : public IPasswordSource {
 public:
  std::optional<TSecret> Password(const std::string&, bool again) override {
    if (again) return std::nullopt;
    return BenchPasswordSecret();
  }
};

// Saves `document` locked under the password into `path`, its key derived with `limits` (none:
// the programs' own).
inline void SaveLockedCopy(TAppDocument& document, const std::string& path,
                           std::optional<TKdfLimits> limits = std::nullopt) {
  TNoListeners quiet;
  SetKdfLimitsForTests(limits);
  document.SetLockKey(MakeLockKey(BenchPassword));
  SetKdfLimitsForTests(std::nullopt);
  document.SetFileName(path);
  document.SaveDocument();
}
