// A file written beside its final name and renamed over it once complete, so a failed export
// never leaves half a file where an earlier one was. Not synced to disk: an export is a copy of
// notes the notebook itself still holds.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class TOutputFile {
 public:
  explicit TOutputFile(const std::string& path);
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  [[noreturn]] void Failed(int error) const;
  std::string FPath;
  std::string FTemporary;
  std::FILE* FFile = nullptr;
};
