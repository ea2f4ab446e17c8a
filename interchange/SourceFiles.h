// Reading the files of a source we import: only regular files (a pipe or a device would block or
// never end), at most MaxImportedFileBytes.
#pragma once

#include <string>

// The file's bytes. Raises EInterchangeError with the reason the user can act on.
std::string ReadSourceFile(const std::string& path);
