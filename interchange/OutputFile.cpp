#include "OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "InterchangeText.h"

TOutputFile::TOutputFile(const std::string& path) : FPath(path), FTemporary(path + ".XXXXXX") {
  const int fd = ::mkstemp(FTemporary.data());
  if (fd < 0) {
    const int error = errno;
    FTemporary.clear();
    Failed(error);
  }
  FFile = ::fdopen(fd, "wb");
  if (!FFile) {
    const int error = errno;
    ::close(fd);
    Failed(error);
  }
  std::setvbuf(FFile, nullptr, _IOFBF, 1 << 20);
}

TOutputFile::~TOutputFile() {
  if (FFile) std::fclose(FFile);
  if (!FTemporary.empty()) ::unlink(FTemporary.c_str());
}

void TOutputFile::Write(std::string_view bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), FFile) != bytes.size())
    Failed(errno);
}

void TOutputFile::Commit() {
  std::FILE* file = FFile;
  FFile = nullptr;
  if (std::fclose(file) != 0) Failed(errno);
  // mkstemp makes the file for its owner only; an export is read like any other file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(FTemporary.c_str(), 0666 & ~mask);
  if (std::rename(FTemporary.c_str(), FPath.c_str()) != 0) Failed(errno);
  FTemporary.clear();
}

void TOutputFile::Failed(int error) const {
  throw EInterchangeError("Soubor " + FPath + " nelze zapsat: " + std::strerror(error));
}
