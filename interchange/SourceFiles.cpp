#include "SourceFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Import.h"
#include "InterchangeText.h"

namespace {
[[noreturn]] void Unreadable(const std::string& path, const std::string& why) {
  throw EInterchangeError("Soubor " + path + " nelze přečíst: " + why);
}

struct TFd {
  int Fd;
  ~TFd() { ::close(Fd); }
};
}  // namespace

std::string ReadSourceFile(const std::string& path) {
  // Non-blocking, so that opening a pipe someone left in the folder cannot wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Unreadable(path, std::strerror(errno));
  TFd closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) Unreadable(path, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) Unreadable(path, "není to obyčejný soubor.");
  if (info.st_size > MaxImportedFileBytes)
    Unreadable(path, "je větší než " + std::to_string(MaxImportedFileBytes >> 20) + " MB.");
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Unreadable(path, std::strerror(errno));
    if (n == 0) break;  // shorter than it was a moment ago
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}
