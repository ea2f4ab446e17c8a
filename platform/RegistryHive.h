// The settings hive: a tree of keys and typed values, and its text form in the syntax of a ".reg"
// export. No files here, so what reads a hand-edited hive can be checked on bytes alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class TRegType : std::uint32_t { Sz = 1, Binary = 3, DWord = 4 };

// One typed value. REG_SZ text is UTF-8; a REG_DWORD is 4 bytes, little-endian; any other type
// (a hand-written hex(N) value) is carried along as raw bytes.
struct TRegValue {
  std::uint32_t Type = 0;
  std::string Data;

  static TRegValue String(std::string utf8) {
    return {std::uint32_t(TRegType::Sz), std::move(utf8)};
  }
  static TRegValue DWord(std::uint32_t value);
  static TRegValue Binary(std::string bytes) {
    return {std::uint32_t(TRegType::Binary), std::move(bytes)};
  }
  bool Is(TRegType t) const { return Type == std::uint32_t(t); }
  // The number of a well-formed REG_DWORD, nothing for anything else.
  std::optional<std::uint32_t> AsDWord() const;
  bool operator==(const TRegValue&) const = default;
};

// A key: its values and subkeys, each kept in order of their folded names.
struct TRegNode {
  std::string Name;
  std::vector<std::pair<std::string, TRegValue>> Values;
  std::vector<TRegNode> Keys;
};

// One change of a batch, replayed over the file as it is at the time of writing.
struct TRegOp {
  enum TKind { CreateKey, DeleteKey, SetValue, DeleteValue } Kind;
  std::vector<std::string> Key;
  std::string Name;
  TRegValue Value;
};

// The deepest key a file may name below HKEY_CURRENT_USER, as in the Windows registry. The file
// repeats every key's whole path, so a deeper chain would make a short hand-written file grow
// by the square of its depth each time it is written; a deeper key is a line not understood.
inline constexpr std::size_t MaxRegKeyDepth = 512;

// A key path's parts, "\" separating them; empty parts are dropped.
std::vector<std::string> SplitRegKey(std::string_view path);
// The key at that path, made when missing and `create`; nullptr when missing.
TRegNode* FindRegKey(TRegNode& root, const std::vector<std::string>& key, bool create);
const TRegNode* FindRegKey(const TRegNode& root, const std::vector<std::string>& key);
const TRegValue* FindRegValue(const TRegNode& node, std::string_view name);
void ApplyRegOp(TRegNode& root, const TRegOp& op);

// The whole hive as the file holds it.
std::string FormatHive(const TRegNode& root);

struct THiveText {
  TRegNode Root;
  int FirstBadLine = 0;  // 1-based; 0 when every line was understood
};
// Every line that is understood is applied in order; the first one that is not is reported.
THiveText ParseHive(std::string_view text);
