// Root may write anything; as root, a test that needs a permission to count runs its step
// without the capabilities that override file permissions, restored however the step ends.
// The user stays the same: another user (nobody) could not even reach a temporary folder whose
// parents are closed to others (a private TMPDIR, a chroot's /tmp), and would fail for that
// reason instead of the one the test is about. Only the calling thread is affected.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

class TUnprivileged {
 public:
  TUnprivileged() {
    if (!Capabilities(SYS_capget, FSaved)) throw std::runtime_error("capget failed");
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) reduced[i] = FSaved[i];
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      reduced[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    if (!Capabilities(SYS_capset, reduced)) throw std::runtime_error("capset failed");
  }
  ~TUnprivileged() { (void)Capabilities(SYS_capset, FSaved); }
  TUnprivileged(const TUnprivileged&) = delete;
  TUnprivileged& operator=(const TUnprivileged&) = delete;

 private:
  static bool Capabilities(long call, __user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(call, &header, data) == 0;
  }

  __user_cap_data_struct FSaved[_LINUX_CAPABILITY_U32S_3];
};
