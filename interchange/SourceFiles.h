// Reading the files of a source we import: only regular files (a pipe or a device would block or
// never end), at most MaxImportedFileBytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// The file's bytes. Raises EInterchangeError with the reason the user can act on.
std::string ReadSourceFile(const std::string& path);
// The same file's lines (without their LF; the last one also when no LF ends it), handed on one
// by one as the file is read in blocks, so a long file is never whole in memory.
void ForEachSourceLine(const std::string& path, const std::function<void(std::string_view)>& line);
