/*
 * Splits paths by the platform's separators into file name and extension, and derives a document's
 * display name as its file name with the extension cut off.
 */
#include "Document.h"

bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == ':' || c == '/';
#else
  return c == '/';
#endif
}

namespace {
std::size_t FileNameStart(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsPathSeparator(path[i - 1])) return i;
  return 0;
}
}  // namespace

std::string ExtractFileName(const std::string& path) {
  return path.substr(FileNameStart(path));
}

std::string ExtractFileExt(const std::string& path) {
  std::size_t start = FileNameStart(path);
  std::size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a folder: for "a.b/c" the dot at 1 lies before
  // start 4, so there is no extension.
  if (dot == std::string::npos || dot < start) return {};
  return path.substr(dot);
}

void TDocument::SetFileName(const std::string& name) {
  FFileName = name;
  std::string file = ExtractFileName(name);
  FDisplayName = file.substr(0, file.size() - ExtractFileExt(file).size());
}
