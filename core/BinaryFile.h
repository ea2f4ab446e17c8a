// A reader and writer of bytes, 32-bit little-endian integers and raw character runs over one
// file. Failures raise EInOutError with the class library's texts.
//
// Reading and writing go through a buffer. A writer never touches the target until the whole
// content is on disk: it writes a temporary file beside the target and renames it over the
// target in Commit(). A writer destroyed without Commit() (a failed save) removes its temporary
// file and leaves the old file as it was. A temporary file is locked while its writer lives, so
// one left behind by a crashed program is told apart from a save in progress: the next
// successful save of the same file removes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "SysErrors.h"

enum TBinaryMode : std::uint8_t { bmRead = 0, bmWrite = 1 };

// The steps of a writer at which a test may step in, to fail the step or to end the process
// there and look at what a crash leaves behind.
enum class TWriteStep : std::uint8_t {
  Write,    // before each write(2) of the temporary file
  Sync,     // before it is flushed to the disk
  Rename,   // before it is put under the target's name
  Renamed,  // after that; a failure here is ignored, the file is saved
};
// Null in the program. Returns 0 to go on, or an errno that fails the step.
using TWriteStepHook = int (*)(TWriteStep step);
extern TWriteStepHook WriteStepHook;

// The class library's input/output error for a system error code (errno).
EInOutError InOutErrorFromErrno(int error);
// "Read beyond end of file".
EInOutError ReadBeyondEndError();

// Removes `path`, a writer's temporary file, when no writer holds it any more (its process
// ended before renaming it); a save in progress keeps its file.
void RemoveAbandonedTemporary(const std::string& path) noexcept;

class TBinaryFile {
 public:
  // A writer creates a file that did not exist with `permissions` (less the umask); a file it
  // replaces keeps its own.
  TBinaryFile(const std::string& fileName, TBinaryMode mode, unsigned permissions = 0666);
  ~TBinaryFile();
  TBinaryFile(const TBinaryFile&) = delete;
  TBinaryFile& operator=(const TBinaryFile&) = delete;

  const std::string& FileName() const { return FFileName; }
  TBinaryMode Mode() const { return FMode; }

  std::uint8_t ReadByte();
  std::int32_t ReadInteger();
  // A count larger than what is left in the file fails at once, before anything is allocated.
  std::string ReadString(std::int32_t count);
  // The same bytes without a copy of their own: the view stays valid until the next read.
  std::string_view ReadView(std::int32_t count);
  // Bytes between the read position and the end of the file.
  std::int64_t Remaining() const;

  void WriteByte(std::uint8_t value);
  void WriteInteger(std::int32_t value);
  void WriteString(std::string_view bytes);

  // Writer: writes out the buffer, flushes the file to disk and puts it under its name.
  // Reader: closes the file. Either way the object is finished afterwards.
  void Commit();

 private:
  void ReadExact(char* to, std::size_t count);
  void FillBuffer();
  void WriteExact(const char* from, std::size_t count);
  void FlushBuffer();
  void WriteToFile(const char* from, std::size_t count);
  void StartWriteback();
  void OpenForRead();
  void OpenForWrite(unsigned permissions);
  void Discard() noexcept;

  std::string FFileName;
  TBinaryMode FMode;
  int FHandle = -1;
  std::string FTarget;    // writer: the path the temporary file is renamed to
  std::string FTempName;  // writer: the temporary file while it exists
  std::unique_ptr<char[]> FBuffer;
  std::size_t FBufferPos = 0;  // reader: next byte in the buffer; writer: bytes waiting
  std::size_t FBufferEnd = 0;  // reader: bytes in the buffer
  std::int64_t FFileSize = 0;  // reader
  std::int64_t FFilePos = 0;   // reader: file offset of the buffer's end; writer: bytes written
  std::int64_t FStarted = 0;   // writer: bytes already handed to the disk ahead of Commit
  std::string FScratch;        // reader: runs larger than the buffer, for ReadView
};
