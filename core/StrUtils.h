// Small string functions shared by the model, the transactions and the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// N copies of C (nothing when N <= 0).
std::string RepeatChar(char c, std::int32_t n);
// S with the Count characters from the 1-based Index replaced by Sub; the part of the range
// outside S is ignored.
std::string ReplaceRange(std::string_view s, std::int32_t index, std::int32_t count,
                         std::string_view sub);
// Replaces occurrences of Find one at a time, each time searching the result again, until none is
// left; so "aaaa" with "aa" -> "a" gives "a".
std::string ReplaceAll(std::string_view s, std::string_view find, std::string_view sub);
