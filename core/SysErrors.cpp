/*
 * Fills message patterns by replacing the first marker; a pattern without one comes back
 * unchanged. Two markers take two calls, the first leaving the second in place.
 */
#include "SysErrors.h"

namespace {
std::string ReplaceFirstPlaceholder(std::string_view pattern, std::string_view marker,
                                    std::string_view arg) {
  std::string result(pattern);
  auto at = result.find(marker);
  if (at != std::string::npos) result.replace(at, marker.size(), arg);
  return result;
}
}  // namespace

std::string FormatMsg(std::string_view pattern, std::string_view arg) {
  return ReplaceFirstPlaceholder(pattern, "%s", arg);
}

std::string FormatMsg(std::string_view pattern, std::int64_t arg) {
  return ReplaceFirstPlaceholder(pattern, "%d", std::to_string(arg));
}
