#include "StrUtils.h"

#include <algorithm>

std::string RepeatChar(char c, std::int32_t n) {
  return std::string(n > 0 ? n : 0, c);
}

std::string ReplaceRange(std::string_view s, std::int32_t index, std::int32_t count,
                         std::string_view sub) {
  const auto size = static_cast<std::int64_t>(s.size());
  const std::int64_t from = std::clamp<std::int64_t>(std::int64_t{index} - 1, 0, size);
  // The end counts from Index itself, as Copy(S, 1, Index - 1) + Sub + Copy(S, Index + Count)
  // would: an Index before the start eats into Count.
  const std::int64_t to =
      std::clamp<std::int64_t>(std::int64_t{index} - 1 + std::max(count, 0), from, size);
  std::string result;
  result.reserve(s.size() - static_cast<std::size_t>(to - from) + sub.size());
  result.append(s.substr(0, static_cast<std::size_t>(from)));
  result.append(sub);
  result.append(s.substr(static_cast<std::size_t>(to)));
  return result;
}

std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view sub) {
  std::string result(s);
  if (find.empty()) return result;
  // A Sub containing Find would never finish; one left-to-right pass is the only sane answer.
  const bool repeat = sub.find(find) == std::string_view::npos;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = result.find(find, from);
    if (at == std::string::npos) break;
    result.replace(at, find.size(), sub);
    // Nothing before `at` matched, so a new occurrence must reach into the replaced part: start
    // searching where such an occurrence could begin instead of at the very start.
    from = repeat ? (at >= find.size() - 1 ? at - (find.size() - 1) : 0) : at + sub.size();
  }
  return result;
}
