#pragma once

#include <cstdint>
#include <string>

// A file as a document last read or wrote it: its modification time and size.
struct TDiskStamp {
  std::string Path;
  std::int64_t Time = 0;
  std::uintmax_t Size = 0;
  bool operator==(const TDiskStamp&) const = default;
};
