// Root may write anything; as root, a test that needs a permission to count runs its step
// under an unprivileged user id, restored however the step ends.
#pragma once

#include <unistd.h>

#include <stdexcept>

class TUnprivileged {
 public:
  TUnprivileged() : FWasRoot(::geteuid() == 0) {
    if (FWasRoot && ::seteuid(65534) != 0) throw std::runtime_error("seteuid failed");
  }
  ~TUnprivileged() {
    if (FWasRoot) (void)::seteuid(0);
  }
  TUnprivileged(const TUnprivileged&) = delete;
  TUnprivileged& operator=(const TUnprivileged&) = delete;

 private:
  bool FWasRoot;
};
