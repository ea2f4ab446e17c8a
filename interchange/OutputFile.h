// A file an export writes, through the document's own writer: beside its final name, put under
// it only once complete, so a failed export never leaves half a file where an earlier one was.
// Its failures are said with the file's name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/SysErrors.h"

class TBinaryFile;

class TOutputFile {
 public:
  explicit TOutputFile(const std::string& path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  [[noreturn]] void Failed(const EInOutError& error) const;
  std::string FPath;
  std::unique_ptr<TBinaryFile> FFile;
};

// What an export says when a file of it cannot be written: the file and the class library's
// words for the system's reason.
[[noreturn]] void ThrowWriteFailure(const std::string& path, int error);
