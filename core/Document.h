// The abstract document: a file binding, a display name and the modified flag.
#pragma once

#include <cstdint>
#include <string>

#include "SysErrors.h"
#include "ZBDocumentObjects.h"

// Raised by the readers when a file is not a document of the expected kind.
class EDocumentError : public Exception {
 public:
  using Exception::Exception;
};

// The name a new document carries until it is saved.
inline constexpr const char* UntitledFileName = "(beze jména)";

// The platform's path separator(s): what ends the directory part of a path.
bool IsPathSeparator(char c);
// The file-name part of a path (after the last separator).
std::string ExtractFileName(const std::string& path);
// The extension of a path, dot included: the part from the last "." after the last separator.
std::string ExtractFileExt(const std::string& path);

class TDocument : public TPersistent {
 public:
  const char* ClassName() const override { return "TDocument"; }

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& name);
  const std::string& DisplayName() const { return FDisplayName; }
  bool HasFile() const { return FHasFile; }
  void SetHasFile(bool value) { FHasFile = value; }
  bool Modified() const { return FModified; }
  void SetModified(bool value) {
    FModified = value;
    if (value) ++FChangeCount;
  }
  // Counts the steps that marked the content changed, so that a watcher can tell whether
  // anything changed since it last looked even while Modified stays true.
  std::uint64_t ChangeCount() const { return FChangeCount; }

  virtual void NewDocument() = 0;
  virtual void SaveDocument() = 0;
  virtual void LoadDocument() = 0;
  virtual void Print() = 0;

 private:
  std::string FFileName;
  std::string FDisplayName;
  bool FHasFile = false;
  bool FModified = false;
  std::uint64_t FChangeCount = 0;
};
