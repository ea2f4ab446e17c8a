// Stepping into a writer's steps: making one kind of step fail, or ending the process at a
// chosen step as a crash would.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <vector>

#include "core/BinaryFile.h"

// While it lives, every step of one kind fails with the given error.
class TFailingStep {
 public:
  TFailingStep(TWriteStep step, int error) {
    Kind = step;
    Error = error;
    WriteStepHook = &Fail;
  }
  ~TFailingStep() { WriteStepHook = nullptr; }
  TFailingStep(const TFailingStep&) = delete;
  TFailingStep& operator=(const TFailingStep&) = delete;

 private:
  static int Fail(TWriteStep step) { return step == Kind ? Error : 0; }
  static inline TWriteStep Kind{};
  static inline int Error = 0;
};

// Records the steps writers take; the process is killed on reaching step KillAt (1-based).
class TStepRecorder {
 public:
  // The steps `save` takes when it runs here to its end.
  static std::vector<TWriteStep> StepsOf(const std::function<void()>& save) {
    Start(0);
    save();
    WriteStepHook = nullptr;
    return Steps;
  }
  // Runs `save` in a child process that SIGKILL ends at its `step`-th step; true when it died
  // there (false when the save ended, or failed, first).
  static bool KilledAt(long step, const std::function<void()>& save) {
    pid_t child = ::fork();
    if (child == 0) {
      Start(step);
      try {
        save();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  static void Start(long killAt) {
    Steps.clear();
    KillAt = killAt;
    WriteStepHook = &Record;
  }
  static int Record(TWriteStep step) {
    Steps.push_back(step);
    if (static_cast<long>(Steps.size()) == KillAt) ::raise(SIGKILL);
    return 0;
  }
  static inline std::vector<TWriteStep> Steps;
  static inline long KillAt = 0;
};
