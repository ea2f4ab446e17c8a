#include "TrayChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "CommonConsts.h"

namespace TrayChannel {

namespace {

using Clock = std::chrono::steady_clock;

struct TFd {
  int Fd = -1;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

bool IsPrivateFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

// Creates the block exclusively. Another send of ours may hold it for a moment; one still there
// after the timeout was left by a sender that died, and is replaced.
int CreateBlock(const std::string& name, Clock::time_point deadline) {
  for (bool replaced = false;;) {
    int fd = ::shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
    if (RemainingMs(deadline) == 0) {
      if (replaced) return -1;
      ::shm_unlink(name.c_str());
      replaced = true;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool WriteBlock(int fd, std::string_view payload) {
  if (::ftruncate(fd, off_t(payload.size())) != 0) return false;
  if (payload.empty()) return true;
  void* view = ::mmap(nullptr, payload.size(), PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) return false;
  std::memcpy(view, payload.data(), payload.size());
  ::munmap(view, payload.size());
  return true;
}

// A stale socket file refuses at once; a full queue counts as no tray rather than a wait.
int Connect(const std::string& socketPath) {
  sockaddr_un address{};
  if (socketPath.empty() || socketPath.size() >= sizeof(address.sun_path)) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  TFd sock{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)};
  if (sock.Fd < 0 ||
      ::connect(sock.Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    return -1;
  return std::exchange(sock.Fd, -1);
}

}  // namespace

bool Listening(const std::string& socketPath) {
  return TFd{Connect(socketPath)}.Fd >= 0;
}

std::string RuntimeFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    if (IsPrivateFolder(runtime)) return runtime;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zabo-" +
                       std::to_string(::getuid());
  ::mkdir(folder.c_str(), 0700);
  return IsPrivateFolder(folder) ? folder : std::string();
}

std::string SocketPath() {
  std::string folder = RuntimeFolder();
  if (folder.empty()) return {};
  return folder + "/" + CommonConsts::TrayWindowClass + "-" + CommonConsts::TrayWindowName;
}

std::string BlockName() {
  return std::string("/") + CommonConsts::TrayFileMapping + "-" + std::to_string(::getuid());
}

std::string EncodeLE32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = char((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::optional<std::uint32_t> DecodeLE32(std::string_view bytes) {
  if (bytes.size() < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= std::uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return value;
}

bool Send(const std::string& socketPath, std::uint32_t message, std::string_view payload,
          int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  TFd sock{Connect(socketPath)};
  if (sock.Fd < 0) return false;

  const std::string name = BlockName();
  {
    TFd block{CreateBlock(name, deadline)};
    if (block.Fd < 0) return false;
    if (!WriteBlock(block.Fd, payload)) {
      ::shm_unlink(name.c_str());
      return false;
    }
  }
  bool answered = false;
  const std::string number = EncodeLE32(message);
  if (::send(sock.Fd, number.data(), number.size(), MSG_NOSIGNAL) == ssize_t(number.size())) {
    pollfd p{sock.Fd, POLLIN, 0};
    while (!answered) {
      int r = ::poll(&p, 1, RemainingMs(deadline));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      char answer = 0;
      answered = ::recv(sock.Fd, &answer, 1, 0) == 1;
      break;
    }
  }
  ::shm_unlink(name.c_str());
  return answered;
}

std::optional<std::string> ReadBlock() {
  TFd block{::shm_open(BlockName().c_str(), O_RDONLY | O_CLOEXEC, 0)};
  if (block.Fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(block.Fd, &st) != 0 || st.st_uid != ::getuid()) return std::nullopt;
  std::string bytes(std::size_t(st.st_size), '\0');
  if (bytes.empty()) return bytes;
  void* view = ::mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, block.Fd, 0);
  if (view == MAP_FAILED) return std::nullopt;
  std::memcpy(bytes.data(), view, bytes.size());
  ::munmap(view, bytes.size());
  return bytes;
}

}  // namespace TrayChannel
