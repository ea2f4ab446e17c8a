#include "BinaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "RecordIO.h"

namespace {

constexpr std::size_t BufferSize = 64 * 1024;
// A writer hands what it has written to the disk in pieces of this size as it goes, so that the
// flush in Commit has little left to wait for.
constexpr std::int64_t WritebackStep = 8 * 1024 * 1024;

// Codes of the class library for the texts it knows; anything else keeps the system's code.
constexpr int CodeFileNotFound = 2;
constexpr int CodeTooManyOpenFiles = 4;
constexpr int CodeAccessDenied = 5;
constexpr int CodeReadBeyondEnd = 100;
constexpr int CodeDiskFull = 112;
constexpr int CodeInvalidFilename = 123;

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A writer's temporary file: "." name "." digits ".tmp" in the target's folder.
std::string TemporaryPrefix(const std::string& target) {
  return DirectoryOf(target) + "/." + BaseNameOf(target) + ".";
}
constexpr std::string_view TemporarySuffix = ".tmp";

bool IsTemporaryName(std::string_view name, std::string_view base) {
  if (name.size() < base.size() + 3 + TemporarySuffix.size() || name[0] != '.' ||
      name.substr(1, base.size()) != base || name[base.size() + 1] != '.' ||
      !name.ends_with(TemporarySuffix))
    return false;
  std::string_view digits = name.substr(base.size() + 2);
  digits.remove_suffix(TemporarySuffix.size());
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// False where the file system keeps no locks.
bool LockExclusive(int handle, bool wait) {
  int result;
  do result = ::flock(handle, LOCK_EX | (wait ? 0 : LOCK_NB));
  while (result != 0 && errno == EINTR);
  return result == 0;
}

// The plain file open under `handle` is the one named `path`.
bool IsFileAt(int handle, const std::string& path) {
  struct stat opened = {}, named = {};
  return ::fstat(handle, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         S_ISREG(opened.st_mode) && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The temporary files of `target` that writers which died left behind.
void RemoveStaleTemporaries(const std::string& target) {
  const std::string folder = DirectoryOf(target);
  const std::string base = BaseNameOf(target);
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return;
  while (const dirent* entry = ::readdir(entries)) {
    if (IsTemporaryName(entry->d_name, base))
      RemoveAbandonedTemporary(folder + "/" + entry->d_name);
  }
  ::closedir(entries);
}

}  // namespace

// A writer holds the lock on its temporary file until it has renamed or removed it, and the
// system lets go of it when the writer's process dies: a file nobody holds was left by a crash.
// It goes while locked here, so no writer can take it meanwhile.
void RemoveAbandonedTemporary(const std::string& path) noexcept {
  int handle = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return;
  if (LockExclusive(handle, false) && IsFileAt(handle, path)) ::unlink(path.c_str());
  ::close(handle);
}

TWriteStepHook WriteStepHook = nullptr;

EInOutError InOutErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return EInOutError("File not found", CodeFileNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return EInOutError("File access denied", CodeAccessDenied);
    case EMFILE:
    case ENFILE:
      return EInOutError("Too many open files", CodeTooManyOpenFiles);
    case ENAMETOOLONG:
    case EINVAL:
    case EISDIR:
    case ELOOP:
    case EEXIST:
    case ENOTEMPTY:
      return EInOutError("Invalid filename", CodeInvalidFilename);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return EInOutError("Disk full", CodeDiskFull);
    default:
      return EInOutError(FormatMsg("I/O error %d", error), error);
  }
}

EInOutError ReadBeyondEndError() {
  return EInOutError("Read beyond end of file", CodeReadBeyondEnd);
}

static void Step(TWriteStep step) {
  if (WriteStepHook)
    if (int error = WriteStepHook(step)) throw InOutErrorFromErrno(error);
}

TBinaryFile::TBinaryFile(const std::string& fileName, TBinaryMode mode, unsigned permissions)
    : FFileName(fileName), FMode(mode), FBuffer(new char[BufferSize]) {
  if (mode == bmRead)
    OpenForRead();
  else
    OpenForWrite(permissions);
}

TBinaryFile::~TBinaryFile() {
  Discard();
}

void TBinaryFile::OpenForRead() {
  FHandle = ::open(FFileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (FHandle < 0) throw InOutErrorFromErrno(errno);
  struct stat st {};
  int error = ::fstat(FHandle, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(FHandle);
    FHandle = -1;
    throw InOutErrorFromErrno(error);
  }
  FFileSize = st.st_size;
}

void TBinaryFile::OpenForWrite(unsigned permissions) {
  if (FFileName.empty()) throw InOutErrorFromErrno(ENOENT);
  FTarget = FFileName;
  // Saving through a symbolic link replaces the file it points to, not the link.
  struct stat st {};
  if (::lstat(FTarget.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(FTarget.c_str(), nullptr)) {
      FTarget = real;
      std::free(real);
    }
  }
  bool exists = ::stat(FTarget.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw InOutErrorFromErrno(EISDIR);
  // Writing in place would be refused for a write-protected file; the rename must not get
  // round that.
  if (exists && ::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0)
    throw InOutErrorFromErrno(errno);

  const std::string prefix = TemporaryPrefix(FTarget);
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate =
        prefix + std::to_string(random() % 1000000) + std::string(TemporarySuffix);
    int handle = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        static_cast<mode_t>(permissions));
    if (handle < 0) {
      if (errno != EEXIST) throw InOutErrorFromErrno(errno);
      continue;
    }
    // Another save that found the file before it was locked may have removed it as stale.
    if (LockExclusive(handle, true) && !IsFileAt(handle, candidate)) {
      ::close(handle);
      continue;
    }
    FHandle = handle;
    FTempName = candidate;
    break;
  }
  if (FHandle < 0) throw InOutErrorFromErrno(EEXIST);
  // Keep the permissions of the file being replaced; a failure here is not worth a lost save.
  if (exists) (void)::fchmod(FHandle, st.st_mode & 07777);
}

// The temporary file goes while it is still locked, so no other save takes it for stale.
void TBinaryFile::Discard() noexcept {
  if (!FTempName.empty()) ::unlink(FTempName.c_str());
  FTempName.clear();
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
}

void TBinaryFile::Commit() {
  if (FHandle < 0) return;
  if (FMode == bmRead) {
    int handle = FHandle;
    FHandle = -1;
    if (::close(handle) != 0) throw InOutErrorFromErrno(errno);
    return;
  }
  try {
    FlushBuffer();
    Step(TWriteStep::Sync);
    if (::fsync(FHandle) != 0) throw InOutErrorFromErrno(errno);
    // Renamed while still open and locked, so no other save takes it for stale meanwhile.
    Step(TWriteStep::Rename);
    if (::rename(FTempName.c_str(), FTarget.c_str()) != 0) throw InOutErrorFromErrno(errno);
    FTempName.clear();
  } catch (...) {
    Discard();
    throw;
  }
  // The content is on the disk and under its name: nothing that follows can lose it.
  ::close(FHandle);
  FHandle = -1;
  if (WriteStepHook) (void)WriteStepHook(TWriteStep::Renamed);
  int dir = ::open(DirectoryOf(FTarget).c_str(), O_RDONLY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  RemoveStaleTemporaries(FTarget);
}

// ---- Reading ----

std::int64_t TBinaryFile::Remaining() const {
  std::int64_t left = FFileSize - (FFilePos - static_cast<std::int64_t>(FBufferEnd - FBufferPos));
  return left > 0 ? left : 0;
}

void TBinaryFile::FillBuffer() {
  ssize_t got;
  do got = ::read(FHandle, FBuffer.get(), BufferSize);
  while (got < 0 && errno == EINTR);
  if (got < 0) throw InOutErrorFromErrno(errno);
  FBufferPos = 0;
  FBufferEnd = static_cast<std::size_t>(got);
  FFilePos += got;
}

void TBinaryFile::ReadExact(char* to, std::size_t count) {
  if (FHandle < 0) throw InOutErrorFromErrno(EBADF);
  while (count > 0) {
    if (FBufferPos == FBufferEnd) {
      // Large runs bypass the buffer.
      if (count >= BufferSize) {
        ssize_t got;
        do got = ::read(FHandle, to, count);
        while (got < 0 && errno == EINTR);
        if (got < 0) throw InOutErrorFromErrno(errno);
        if (got == 0) throw ReadBeyondEndError();
        FFilePos += got;
        to += got;
        count -= static_cast<std::size_t>(got);
        continue;
      }
      FillBuffer();
      if (FBufferEnd == 0) throw ReadBeyondEndError();
    }
    std::size_t n = std::min(count, FBufferEnd - FBufferPos);
    std::memcpy(to, FBuffer.get() + FBufferPos, n);
    FBufferPos += n;
    to += n;
    count -= n;
  }
}

std::uint8_t TBinaryFile::ReadByte() {
  if (FBufferPos < FBufferEnd) return static_cast<std::uint8_t>(FBuffer[FBufferPos++]);
  char b;
  ReadExact(&b, 1);
  return static_cast<std::uint8_t>(b);
}

std::int32_t TBinaryFile::ReadInteger() {
  if (FBufferPos + 4 <= FBufferEnd) {
    const std::int32_t value = DecodeLittleEndian(FBuffer.get() + FBufferPos);
    FBufferPos += 4;
    return value;
  }
  char bytes[4];
  ReadExact(bytes, 4);
  return DecodeLittleEndian(bytes);
}

std::string TBinaryFile::ReadString(std::int32_t count) {
  if (count <= 0) return {};
  if (count > Remaining()) throw ReadBeyondEndError();
  std::string result(static_cast<std::size_t>(count), '\0');
  ReadExact(result.data(), result.size());
  return result;
}

std::string_view TBinaryFile::ReadView(std::int32_t count) {
  if (count <= 0) return {};
  if (count > Remaining()) throw ReadBeyondEndError();
  const auto n = static_cast<std::size_t>(count);
  if (n > BufferSize) {
    FScratch.resize(n);
    ReadExact(FScratch.data(), n);
    return FScratch;
  }
  if (FBufferEnd - FBufferPos < n) {
    // Move what is left to the front and top the buffer up behind it.
    std::size_t kept = FBufferEnd - FBufferPos;
    std::memmove(FBuffer.get(), FBuffer.get() + FBufferPos, kept);
    FBufferPos = 0;
    FBufferEnd = kept;
    while (FBufferEnd < n) {
      ssize_t got = ::read(FHandle, FBuffer.get() + FBufferEnd, BufferSize - FBufferEnd);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw InOutErrorFromErrno(errno);
      if (got == 0) throw ReadBeyondEndError();
      FBufferEnd += static_cast<std::size_t>(got);
      FFilePos += got;
    }
  }
  std::string_view view(FBuffer.get() + FBufferPos, n);
  FBufferPos += n;
  return view;
}

// ---- Writing ----

void TBinaryFile::WriteToFile(const char* from, std::size_t count) {
  while (count > 0) {
    Step(TWriteStep::Write);
    ssize_t put = ::write(FHandle, from, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      throw InOutErrorFromErrno(errno);
    }
    if (put == 0) throw InOutErrorFromErrno(ENOSPC);
    from += put;
    count -= static_cast<std::size_t>(put);
    FFilePos += put;
  }
  if (FFilePos - FStarted >= WritebackStep) StartWriteback();
}

// Only a head start: Commit still flushes everything, so a failure here changes nothing.
void TBinaryFile::StartWriteback() {
#ifdef __linux__
  (void)::sync_file_range(FHandle, FStarted, FFilePos - FStarted, SYNC_FILE_RANGE_WRITE);
#endif
  FStarted = FFilePos;
}

void TBinaryFile::FlushBuffer() {
  std::size_t n = FBufferPos;
  FBufferPos = 0;
  WriteToFile(FBuffer.get(), n);
}

void TBinaryFile::WriteExact(const char* from, std::size_t count) {
  if (FHandle < 0) throw InOutErrorFromErrno(EBADF);
  if (FBufferPos + count <= BufferSize) {
    std::memcpy(FBuffer.get() + FBufferPos, from, count);
    FBufferPos += count;
    return;
  }
  FlushBuffer();
  if (count >= BufferSize) {
    WriteToFile(from, count);
  } else {
    std::memcpy(FBuffer.get(), from, count);
    FBufferPos = count;
  }
}

void TBinaryFile::WriteByte(std::uint8_t value) {
  char b = static_cast<char>(value);
  WriteExact(&b, 1);
}

void TBinaryFile::WriteInteger(std::int32_t value) {
  char bytes[4];
  EncodeLittleEndian(value, bytes);
  WriteExact(bytes, 4);
}

void TBinaryFile::WriteString(std::string_view bytes) {
  WriteExact(bytes.data(), bytes.size());
}
