// Who owns a snapshot: a process id alone is not enough, as ids are reused. The start time of
// the process (in clock ticks since boot) and the boot's id make the owner unique.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct TProcessIdentity {
  std::int64_t Pid = 0;
  std::string StartTime;  // empty where the system cannot tell
  std::string BootId;     // likewise

  bool operator==(const TProcessIdentity&) const = default;
};

TProcessIdentity CurrentProcess();
// The start time of a running process, nothing when no such process runs.
std::optional<std::string> ProcessStartTime(std::int64_t pid);
std::string CurrentBootId();
// The process is running and is the very one named: same boot, same start time.
bool IsRunning(const TProcessIdentity& owner);
