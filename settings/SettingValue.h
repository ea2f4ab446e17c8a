// The value of one setting and how it travels to and from the registry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Registry.h"

using TSettingValue = std::variant<bool, std::int32_t, std::string, std::vector<std::string>>;

enum class TSettingType { Bool, Int, String, StringList };

inline TSettingType TypeOf(const TSettingValue& v) {
  return static_cast<TSettingType>(v.index());
}

// Reading a value as another type than it holds: an integer is true when nonzero, a Boolean is
// 0 or 1, a string is true only when it is "True" and an integer only when it is all decimal
// digits (else 0); integers and Booleans read as strings give their decimal text or
// "True"/"False"; a list reads as its CommaText, as false or as 0.
bool SettingToBool(const TSettingValue& v);
std::int32_t SettingToInt(const TSettingValue& v);
std::string SettingToString(const TSettingValue& v);

// The value as the given type for loading, or nothing when it does not fit (a list is only a
// list, a string that is no number is no integer).
std::optional<TSettingValue> ConvertSetting(const TSettingValue& v, TSettingType to);

// What a registry value holds: REG_SZ a string, REG_DWORD an integer, REG_BINARY by its leading
// 32-bit tag (4 a Boolean of 5 bytes, 7 a string list). Anything else is nothing.
std::optional<TSettingValue> DecodeSetting(const TRegValue& v);

// How a value is stored. Named Booleans go as 5-byte tagged binaries; Booleans of control
// properties as the REG_SZ "True"/"False". String lists as tag 7, length, CommaText.
enum class TSettingKind { Named, Property };
TRegValue EncodeSetting(const TSettingValue& v, TSettingKind kind);

// The tag 7 layout: tag, 32-bit length of the text, the text (no terminating zero).
std::string EncodeStringList(const std::vector<std::string>& entries);
std::optional<std::vector<std::string>> DecodeStringList(const std::string& bytes);
