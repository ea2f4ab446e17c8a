#include "SettingValue.h"

#include <charconv>

#include "common/CommaText.h"
#include "common/CommonConsts.h"

namespace {

std::uint32_t ReadLE32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

void AppendLE32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::optional<std::int32_t> ParseDecimal(const std::string& s) {
  std::int32_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return n;
}

}  // namespace

bool SettingToBool(const TSettingValue& v) {
  switch (TypeOf(v)) {
    case TSettingType::Bool:
      return std::get<bool>(v);
    case TSettingType::Int:
      return std::get<std::int32_t>(v) != 0;
    case TSettingType::String:
      return std::get<std::string>(v) == "True";
    case TSettingType::StringList:
      break;
  }
  return false;
}

std::int32_t SettingToInt(const TSettingValue& v) {
  switch (TypeOf(v)) {
    case TSettingType::Bool:
      return std::get<bool>(v) ? 1 : 0;
    case TSettingType::Int:
      return std::get<std::int32_t>(v);
    case TSettingType::String:
      return ParseDecimal(std::get<std::string>(v)).value_or(0);
    case TSettingType::StringList:
      break;
  }
  return 0;
}

std::string SettingToString(const TSettingValue& v) {
  switch (TypeOf(v)) {
    case TSettingType::Bool:
      return std::get<bool>(v) ? "True" : "False";
    case TSettingType::Int:
      return std::to_string(std::get<std::int32_t>(v));
    case TSettingType::String:
      return std::get<std::string>(v);
    case TSettingType::StringList:
      return EncodeCommaText(std::get<std::vector<std::string>>(v));
  }
  return {};
}

std::optional<TSettingValue> ConvertSetting(const TSettingValue& v, TSettingType to) {
  TSettingType from = TypeOf(v);
  if (from == to) return v;
  if (from == TSettingType::StringList || to == TSettingType::StringList) return std::nullopt;
  switch (to) {
    case TSettingType::Bool:
      return SettingToBool(v);
    case TSettingType::Int:
      if (from == TSettingType::String) {
        auto n = ParseDecimal(std::get<std::string>(v));
        if (!n) return std::nullopt;
        return *n;
      }
      return SettingToInt(v);
    case TSettingType::String:
      return SettingToString(v);
    case TSettingType::StringList:
      break;
  }
  return std::nullopt;
}

std::optional<TSettingValue> DecodeSetting(const TRegValue& v) {
  if (v.Is(TRegType::Sz)) return v.Data;
  if (auto n = v.AsDWord()) return static_cast<std::int32_t>(*n);
  if (!v.Is(TRegType::Binary) || v.Data.size() < 4) return std::nullopt;
  std::uint32_t tag = ReadLE32(v.Data, 0);
  if (tag == CommonConsts::BinaryTagBoolean && v.Data.size() == 5) return v.Data[4] != 0;
  if (tag == CommonConsts::BinaryTagStringList) {
    if (auto list = DecodeStringList(v.Data)) return *list;
  }
  return std::nullopt;
}

TRegValue EncodeSetting(const TSettingValue& v, TSettingKind kind) {
  switch (TypeOf(v)) {
    case TSettingType::Bool:
      if (kind == TSettingKind::Property) return TRegValue::String(SettingToString(v));
      {
        std::string b;
        AppendLE32(b, CommonConsts::BinaryTagBoolean);
        b += std::get<bool>(v) ? '\1' : '\0';
        return TRegValue::Binary(b);
      }
    case TSettingType::Int:
      return TRegValue::DWord(static_cast<std::uint32_t>(std::get<std::int32_t>(v)));
    case TSettingType::String:
      return TRegValue::String(std::get<std::string>(v));
    case TSettingType::StringList:
      return TRegValue::Binary(EncodeStringList(std::get<std::vector<std::string>>(v)));
  }
  return {};
}

std::string EncodeStringList(const std::vector<std::string>& entries) {
  std::string text = EncodeCommaText(entries);
  std::string b;
  AppendLE32(b, CommonConsts::BinaryTagStringList);
  AppendLE32(b, static_cast<std::uint32_t>(text.size()));
  return b + text;
}

std::optional<std::vector<std::string>> DecodeStringList(const std::string& bytes) {
  if (bytes.size() < 8 || ReadLE32(bytes, 0) != CommonConsts::BinaryTagStringList)
    return std::nullopt;
  std::uint32_t length = ReadLE32(bytes, 4);
  if (length > bytes.size() - 8) return std::nullopt;
  return ParseCommaText(std::string_view(bytes).substr(8, length));
}
