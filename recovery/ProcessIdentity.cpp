#include "ProcessIdentity.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<std::string> ProcessStartTime(std::int64_t pid) {
  if (pid <= 0) return std::nullopt;
#ifdef __linux__
  std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold blanks and parentheses itself; the fields after
  // its last ")" are plain. The start time is field 22, the 20th after the name.
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string state, field;
  fields >> state;
  // A process killed but not yet reaped by its parent runs no more.
  if (!fields || state == "Z" || state == "X") return std::nullopt;
  for (int i = 0; i < 19 && fields >> field; ++i) {
  }
  if (!fields) return std::nullopt;
  return field;
#else
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return std::nullopt;
  return std::string();
#endif
}

std::string CurrentBootId() {
#ifdef __linux__
  std::string id = ReadSmallFile("/proc/sys/kernel/random/boot_id");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
#else
  return std::string();
#endif
}

TProcessIdentity CurrentProcess() {
  TProcessIdentity self;
  self.Pid = static_cast<std::int64_t>(::getpid());
  self.StartTime = ProcessStartTime(self.Pid).value_or(std::string());
  self.BootId = CurrentBootId();
  return self;
}

bool IsRunning(const TProcessIdentity& owner) {
  if (owner.BootId != CurrentBootId()) return false;  // written before a restart
  std::optional<std::string> started = ProcessStartTime(owner.Pid);
  return started && *started == owner.StartTime;
}
