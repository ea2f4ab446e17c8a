// Owners of recovery snapshots as the lock files name them.
#pragma once

#include <string>

#include "recovery/ProcessIdentity.h"

// A process that ran in this boot and is gone. Our own pid with another start time is exactly
// what a reused pid looks like from the lock's side.
inline TProcessIdentity GoneOwner() {
  TProcessIdentity owner = CurrentProcess();
  owner.StartTime = std::to_string(std::stoll(owner.StartTime) + 1);
  return owner;
}
