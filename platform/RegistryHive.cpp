/*
 * Holds the settings tree in memory and turns it into, and back from, the text of a ".reg" export.
 * Each key keeps its values and subkeys in vectors ordered by ASCII-folded name, and FindSorted
 * searches them by binary search, which is what makes lookups ignore case. FindRegKey walks or
 * builds a path, and ApplyRegOp replays one change of a batch on a tree. FormatHive writes the
 * header and then every key, depth first, under its full path. ParseHive joins continued lines,
 * feeds each line it understands to ApplyRegOp on a fresh tree, and keeps only the number of the
 * first line it could not read.
 */
#include "platform/RegistryHive.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

const char* const Header = "Windows Registry Editor Version 5.00";
const char* const RootName = "HKEY_CURRENT_USER";

// Only ASCII A to Z are lowered and bytes of UTF-8 sequences pass through, so "Ä" and "ä" stay
// different names.
std::string Fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool SameName(std::string_view a, std::string_view b) {
  return Fold(a) == Fold(b);
}

}  // namespace

std::vector<std::string> SplitRegKey(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t p = 0;
  while (p <= path.size()) {
    std::size_t q = path.find('\\', p);
    if (q == std::string_view::npos) q = path.size();
    if (q > p) parts.emplace_back(path.substr(p, q - p));
    p = q + 1;
  }
  return parts;
}

namespace {

// ---- the tree ----

template <class Vec, class Get>
auto FindSorted(Vec& v, std::string_view name, Get nameOf) {
  // The vector must already be in folded-name order. When the name is missing the iterator is the
  // insertion point, so callers insert there and the order holds; each comparison folds the
  // element's name anew.
  std::string key = Fold(name);
  auto it = std::lower_bound(v.begin(), v.end(), key, [&](const auto& e, const std::string& k) {
    return Fold(nameOf(e)) < k;
  });
  bool found = it != v.end() && Fold(nameOf(*it)) == key;
  return std::make_pair(it, found);
}

const std::string& NodeName(const TRegNode& n) {
  return n.Name;
}
const std::string& ValueName(const std::pair<std::string, TRegValue>& v) {
  return v.first;
}

TRegNode* Child(TRegNode& parent, std::string_view name, bool create) {
  auto [it, found] = FindSorted(parent.Keys, name, NodeName);
  if (found) return &*it;
  if (!create) return nullptr;
  // Inserting at the lower bound keeps Keys ordered, and the new key keeps the case it was given.
  // The insert may move its siblings, so pointers to them taken earlier no longer hold.
  return &*parent.Keys.insert(it, TRegNode{std::string(name), {}, {}});
}

}  // namespace

// An empty path gives the root itself; without create, the walk stops with nullptr at the first
// missing part.
TRegNode* FindRegKey(TRegNode& root, const std::vector<std::string>& key, bool create) {
  TRegNode* node = &root;
  for (const auto& part : key)
    if (!(node = Child(*node, part, create))) return nullptr;
  return node;
}

const TRegNode* FindRegKey(const TRegNode& root, const std::vector<std::string>& key) {
  // With create false the walk adds nothing, so the tree is not changed through the cast.
  return FindRegKey(const_cast<TRegNode&>(root), key, false);
}

const TRegValue* FindRegValue(const TRegNode& node, std::string_view name) {
  auto [it, found] = FindSorted(node.Values, name, ValueName);
  return found ? &it->second : nullptr;
}

// Each kind does nothing when its target is missing, so replaying a batch over a file that was
// changed meanwhile does not fail.
void ApplyRegOp(TRegNode& root, const TRegOp& op) {
  using K = TRegOp;
  switch (op.Kind) {
    case K::CreateKey:
      FindRegKey(root, op.Key, true);
      break;
    case K::DeleteKey: {
      // An empty path names the root, which has no parent to be removed from, so it stays.
      if (op.Key.empty()) break;
      std::vector<std::string> parentKey(op.Key.begin(), op.Key.end() - 1);
      if (TRegNode* parent = FindRegKey(root, parentKey, false)) {
        auto [it, found] = FindSorted(parent->Keys, op.Key.back(), NodeName);
        // Erasing the node drops its whole subtree, because each node holds its subkeys by value.
        if (found) parent->Keys.erase(it);
      }
      break;
    }
    case K::SetValue: {
      // The path is made first. A value found under another letter case keeps the name first
      // written, and only its data changes.
      TRegNode* node = FindRegKey(root, op.Key, true);
      auto [it, found] = FindSorted(node->Values, op.Name, ValueName);
      if (found)
        it->second = op.Value;
      else
        node->Values.insert(it, {op.Name, op.Value});
      break;
    }
    case K::DeleteValue:
      if (TRegNode* node = FindRegKey(root, op.Key, false)) {
        auto [it, found] = FindSorted(node->Values, op.Name, ValueName);
        if (found) node->Values.erase(it);
      }
      break;
  }
}

namespace {

// ---- the text form ----

bool IsCleanText(std::string_view s) {
  // Valid UTF-8 without control characters fits between quotes on one line.
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return false;
    // The lead byte gives the count of continuation bytes; a stray continuation byte, or a lead of
    // 0xF8 or above, gives -1.
    int extra = c < 0x80             ? 0
                : (c & 0xE0) == 0xC0 ? 1
                : (c & 0xF0) == 0xE0 ? 2
                : (c & 0xF8) == 0xF0 ? 3
                                     : -1;
    // Leads 0xC0 and 0xC1 are refused, and so is a sequence that runs past the end, such as a lone
    // 0xE2 as the last byte.
    if (extra < 0 || (extra == 1 && c < 0xC2) || i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += 1 + extra;
  }
  return true;
}

// Only the backslash and the double quote are escaped, which are the two escapes ReadQuoted
// undoes.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

void AppendHex(std::string& out, std::string_view prefix, std::string_view bytes) {
  // Wrapped like an export: lines of at most 80 columns, continued with a backslash.
  out += prefix;
  // Each byte adds two columns and each comma one; past column 76 the line breaks after the comma
  // and goes on indented by two. With the 8-column prefix "x"=hex: the first break comes after 23
  // bytes (8 + 69 = 77), and each later one after 25 bytes.
  std::size_t column = prefix.size();
  char buf[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
    out += buf;
    column += 2;
    if (i + 1 < bytes.size()) {
      out += ',';
      ++column;
      if (column > 76) {
        out += "\\\n  ";
        column = 2;
      }
    }
  }
}

// The first form that fits wins, so text that is not clean goes out as hex(1): and a type-4 value
// not 4 bytes long goes out as hex(4):. DWord(255) gives dword:000000ff.
void FormatValue(std::string& out, const std::string& name, const TRegValue& v) {
  std::string lead = name.empty() ? "@=" : Quote(name) + "=";
  if (v.Is(TRegType::Sz) && IsCleanText(v.Data)) {
    out += lead + Quote(v.Data);
  } else if (auto dw = v.AsDWord()) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", *dw);
    out += lead + buf;
  } else if (v.Is(TRegType::Binary)) {
    AppendHex(out, lead + "hex:", v.Data);
  } else {
    char buf[24];
    std::snprintf(buf, sizeof buf, "hex(%x):", v.Type);
    AppendHex(out, lead + buf, v.Data);
  }
  out += '\n';
}

// Every key gets a section, even one without values, so empty keys are kept; a blank line closes
// each section.
void FormatNode(std::string& out, const TRegNode& node, const std::string& path) {
  out += "[" + path + "]\n";
  for (const auto& [name, value] : node.Values) FormatValue(out, name, value);
  out += '\n';
  for (const auto& child : node.Keys) FormatNode(out, child, path + "\\" + child.Name);
}

}  // namespace

std::string FormatHive(const TRegNode& root) {
  std::string out = std::string(Header) + "\n\n";
  // The root's own section appears only when it holds values, since its subkeys carry the full
  // path in their own sections.
  if (!root.Values.empty()) {
    out += "[" + std::string(RootName) + "]\n";
    for (const auto& [name, value] : root.Values) FormatValue(out, name, value);
    out += '\n';
  }
  for (const auto& child : root.Keys)
    FormatNode(out, child, std::string(RootName) + "\\" + child.Name);
  return out;
}

namespace {

// A trailing CR is dropped as well, so files with CR LF line ends read the same.
std::string Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

// Reads a quoted string at s[p] == '"'; p ends after the closing quote.
std::optional<std::string> ReadQuoted(const std::string& s, std::size_t& p) {
  std::string out;
  for (++p; p < s.size(); ++p) {
    char c = s[p];
    if (c == '"') {
      ++p;
      return out;
    }
    if (c == '\\' && p + 1 < s.size() && (s[p + 1] == '\\' || s[p + 1] == '"')) c = s[++p];
    out += c;
  }
  return std::nullopt;
}

// Commas separate bytes of one or two hex digits. Empty tokens are skipped, so a trailing comma or
// an empty list is accepted, and "a" reads as 0x0a.
std::optional<std::string> ReadHexBytes(std::string_view s) {
  std::string out;
  std::size_t p = 0;
  while (p < s.size()) {
    std::size_t q = s.find(',', p);
    if (q == std::string_view::npos) q = s.size();
    std::string token = Trim(s.substr(p, q - p));
    p = q + 1;
    if (token.empty()) continue;
    if (token.size() > 2 || !std::isxdigit(static_cast<unsigned char>(token[0])) ||
        !std::isxdigit(static_cast<unsigned char>(token.back())))
      return std::nullopt;
    out += static_cast<char>(std::stoul(token, nullptr, 16));
  }
  return out;
}

std::optional<std::uint32_t> ReadHexNumber(std::string_view s, std::size_t maxDigits) {
  // With at most 8 digits, each of them checked, stoul neither throws nor overflows a 32-bit
  // result.
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(std::string(s), nullptr, 16));
}

// The data after "=": a value, or nothing for "-" (delete).
std::optional<std::optional<TRegValue>> ReadData(const std::string& d) {
  using R = std::optional<std::optional<TRegValue>>;
  // An empty outer optional means the data was not understood; an empty inner one means "-", the
  // deletion of the value.
  if (d == "-") return R(std::optional<TRegValue>());
  if (!d.empty() && d[0] == '"') {
    std::size_t p = 0;
    auto text = ReadQuoted(d, p);
    if (!text || p != d.size()) return std::nullopt;
    return R(TRegValue::String(*text));
  }
  // Only the head is folded, which is enough to match the prefixes in any letter case, such as
  // "DWORD:".
  std::string lower = Fold(d.substr(0, std::min<std::size_t>(d.size(), 16)));
  if (lower.rfind("dword:", 0) == 0) {
    auto n = ReadHexNumber(std::string_view(d).substr(6), 8);
    if (!n) return std::nullopt;
    return R(TRegValue::DWord(*n));
  }
  std::uint32_t type = std::uint32_t(TRegType::Binary);
  std::size_t start;
  if (lower.rfind("hex:", 0) == 0) {
    start = 4;
  } else if (lower.rfind("hex(", 0) == 0) {
    // The type sits between "hex(" and "):", so "hex(7):41,00" has type 7 and the bytes 41 00.
    std::size_t close = d.find("):");
    if (close == std::string::npos) return std::nullopt;
    auto n = ReadHexNumber(std::string_view(d).substr(4, close - 4), 8);
    if (!n) return std::nullopt;
    type = *n;
    start = close + 2;
  } else {
    return std::nullopt;
  }
  auto bytes = ReadHexBytes(std::string_view(d).substr(start));
  if (!bytes) return std::nullopt;
  TRegValue v{type, std::move(*bytes)};
  // A hex(4) value must hold exactly four bytes, so every type-4 value that is read is a
  // well-formed DWORD.
  if (v.Is(TRegType::DWord) && v.Data.size() != 4) return std::nullopt;
  return R(std::move(v));
}

}  // namespace

THiveText ParseHive(std::string_view text) {
  THiveText r;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::pair<int, std::string>> lines;  // logical lines with their first line number
  int number = 0;
  bool continued = false;
  // Physical lines are trimmed and joined into logical lines, and each logical line keeps the
  // number of its first physical line for reporting.
  for (std::size_t p = 0; p < text.size();) {
    std::size_t q = text.find('\n', p);
    if (q == std::string_view::npos) q = text.size();
    std::string line = Trim(text.substr(p, q - p));
    p = q + 1;
    ++number;
    if (continued)
      lines.back().second += line;
    else
      lines.emplace_back(number, line);
    // A line that ends in a backslash goes on in the next line, with the backslash removed, unless
    // it is a section line; the next line was trimmed, so its indent vanishes.
    continued = !line.empty() && line.back() == '\\' && line.front() != '[';
    if (continued) lines.back().second.pop_back();
  }
  auto bad = [&](int line) {
    if (!r.FirstBadLine) r.FirstBadLine = line;
  };
  if (lines.empty() || (lines[0].second != Header && lines[0].second != "REGEDIT4")) bad(1);

  std::optional<std::vector<std::string>> key;  // none: values here have no home
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& [line, s] = lines[i];
    // The header is accepted only as the first logical line; anywhere else it is a line not
    // understood.
    if (i == 0 && (s == Header || s == "REGEDIT4")) continue;
    if (s.empty() || s[0] == ';') continue;
    if (s[0] == '[') {
      // Any section line, even a bad one, ends the previous key, so values under a bad section are
      // reported instead of going into the wrong key.
      key.reset();
      // [-HKEY_CURRENT_USER\A] removes key A and everything below it.
      bool remove = s.size() > 1 && s[1] == '-';
      std::size_t close = s.rfind(']');
      if (close == std::string::npos || close + 1 != s.size()) {
        bad(line);
        continue;
      }
      std::string path = s.substr(remove ? 2 : 1, close - (remove ? 2 : 1));
      auto parts = SplitRegKey(path);
      // The first part must be HKEY_CURRENT_USER or HKCU, in any letter case; it is then dropped,
      // because the tree's root stands for it.
      if (parts.empty() || (!SameName(parts[0], RootName) && !SameName(parts[0], "HKCU"))) {
        bad(line);
        continue;
      }
      parts.erase(parts.begin());
      if (parts.size() > MaxRegKeyDepth) {
        bad(line);
        continue;
      }
      if (remove) {
        ApplyRegOp(r.Root, {TRegOp::DeleteKey, parts, {}, {}});
      } else {
        ApplyRegOp(r.Root, {TRegOp::CreateKey, parts, {}, {}});
        key = std::move(parts);
      }
      continue;
    }
    std::string name;
    std::size_t p = 0;
    if (s[0] == '@') {
      p = 1;
    } else if (s[0] == '"') {
      auto n = ReadQuoted(s, p);
      if (!n) {
        bad(line);
        continue;
      }
      name = *n;
    } else {
      bad(line);
      continue;
    }
    std::string rest = Trim(std::string_view(s).substr(p));
    std::optional<std::optional<TRegValue>> data;
    // A line without "=" after the name leaves data empty and is reported.
    if (!rest.empty() && rest[0] == '=') data = ReadData(Trim(std::string_view(rest).substr(1)));
    if (!data || !key) {
      bad(line);
      continue;
    }
    // A "-" deletes a value that an earlier line of the same file set.
    if (*data)
      ApplyRegOp(r.Root, {TRegOp::SetValue, *key, name, **data});
    else
      ApplyRegOp(r.Root, {TRegOp::DeleteValue, *key, name, {}});
  }
  return r;
}

// ---- TRegValue ----

TRegValue TRegValue::DWord(std::uint32_t value) {
  // Little-endian: 0x12345678 is stored as the bytes 78 56 34 12.
  std::string d(4, '\0');
  for (int i = 0; i < 4; ++i) d[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return {std::uint32_t(TRegType::DWord), d};
}

std::optional<std::uint32_t> TRegValue::AsDWord() const {
  if (!Is(TRegType::DWord) || Data.size() != 4) return std::nullopt;
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(Data[i]);
  return v;
}
