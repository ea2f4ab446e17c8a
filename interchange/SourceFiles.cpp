#include "SourceFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

// The open file, after the checks every source file passes; size is the length to read.
int OpenSourceFile(const std::string& path, std::size_t& size) {
  // Non-blocking, so that opening a pipe someone left in the folder cannot wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) Unreadable(path, std::strerror(errno));
  TFd closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) Unreadable(path, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) Unreadable(path, "není to obyčejný soubor.");
  if (info.st_size > MaxImportedFileBytes)
    Unreadable(path, "je větší než " + std::to_string(MaxImportedFileBytes >> 20) + " MB.");
  size = static_cast<std::size_t>(info.st_size);
  closer.Fd = -1;
  return fd;
}

// Reads up to n bytes, fewer only at the end of the file.
std::size_t ReadUpTo(const std::string& path, int fd, char* to, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::read(fd, to + done, n - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Unreadable(path, std::strerror(errno));
    if (got == 0) break;  // shorter than it was a moment ago
    done += static_cast<std::size_t>(got);
  }
  return done;
}
}  // namespace

std::string ReadSourceFile(const std::string& path) {
  std::size_t size;
  TFd file{OpenSourceFile(path, size)};
  std::string bytes(size, '\0');
  bytes.resize(ReadUpTo(path, file.Fd, bytes.data(), size));
  return bytes;
}

void ForEachSourceLine(const std::string& path, const std::function<void(std::string_view)>& line) {
  constexpr std::size_t BlockBytes = 1 << 16;
  std::size_t left;
  TFd file{OpenSourceFile(path, left)};
  // The start of a line the block before left unfinished, then the block.
  std::string buffer;
  std::size_t kept = 0;
  while (left > 0) {
    buffer.resize(kept + std::min(left, BlockBytes));
    const std::size_t got = ReadUpTo(path, file.Fd, buffer.data() + kept, buffer.size() - kept);
    left = got < buffer.size() - kept ? 0 : left - got;
    const std::string_view bytes(buffer.data(), kept + got);
    std::size_t from = 0;
    for (std::size_t end; (end = bytes.find('\n', from)) != std::string_view::npos; from = end + 1)
      line(bytes.substr(from, end - from));
    kept = bytes.size() - from;
    buffer.erase(0, from);
  }
  if (kept > 0) line(std::string_view(buffer.data(), kept));
}
