// A small file system that really fills up: a tmpfs mounted in a private mount namespace held
// by a child process, reached from this process through that child's root. It needs root or
// unprivileged user namespaces; where neither is allowed, Available() is false and Why() says
// so, for the test to skip with.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "TempFiles.h"

class TFullDisk {
 public:
  explicit TFullDisk(std::size_t bytes) {
    const std::string mountPoint = FMountParent.Path("small");
    std::filesystem::create_directory(mountPoint);
    // Everything the child needs is made here: after fork it only makes system calls.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    const std::string uidMap = "0 " + std::to_string(::geteuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(::getegid()) + " 1";
    const bool root = ::geteuid() == 0;
    int ready[2], hold[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(hold) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    FChild = ::fork();
    if (FChild == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      char ok = Mount(root, mountPoint.c_str(), options.c_str(), uidMap, gidMap) ? '1' : '0';
      (void)::write(ready[1], &ok, 1);
      char ignored;
      (void)::read(hold[0], &ignored, 1);  // until the parent lets go
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    FHold = hold[1];
    char ok = '0';
    if (FChild > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1')
      FFolder = "/proc/" + std::to_string(FChild) + "/root" + mountPoint;
    ::close(ready[0]);
  }
  ~TFullDisk() {
    ::close(FHold);
    if (FChild > 0) ::waitpid(FChild, nullptr, 0);
  }
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;

  bool Available() const { return !FFolder.empty(); }
  static const char* Why() {
    return "no small file system can be mounted here (needs root or user namespaces)";
  }
  std::string Path(std::string_view name) const { return FFolder + "/" + std::string(name); }
  std::string Folder() const { return FFolder; }

 private:
  static bool WriteTo(const char* path, const std::string& text) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
  }
  static bool Mount(bool root, const char* mountPoint, const char* options,
                    const std::string& uidMap, const std::string& gidMap) {
    if (root) {
      if (::unshare(CLONE_NEWNS) != 0) return false;
    } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
               !WriteTo("/proc/self/setgroups", "deny") || !WriteTo("/proc/self/uid_map", uidMap) ||
               !WriteTo("/proc/self/gid_map", gidMap)) {
      return false;
    }
    // Nothing mounted here may reach the parent's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return ::mount("zabo-small", mountPoint, "tmpfs", 0, options) == 0;
  }

  TTempDir FMountParent;
  pid_t FChild = -1;
  int FHold = -1;
  std::string FFolder;
};
