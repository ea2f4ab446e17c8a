#include "Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/BinaryFile.h"
#include "core/Services.h"

namespace {

const char* const Header = "Windows Registry Editor Version 5.00";
const char* const RootName = "HKEY_CURRENT_USER";

std::string Fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool SameName(std::string_view a, std::string_view b) {
  return Fold(a) == Fold(b);
}

std::vector<std::string> SplitKey(std::string_view path) {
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

// ---- the tree ----

template <class Vec, class Get>
auto FindSorted(Vec& v, std::string_view name, Get nameOf) {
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
  return &*parent.Keys.insert(it, TRegNode{std::string(name), {}, {}});
}

TRegNode* Walk(TRegNode& root, const std::vector<std::string>& key, bool create) {
  TRegNode* node = &root;
  for (const auto& part : key)
    if (!(node = Child(*node, part, create))) return nullptr;
  return node;
}

const TRegNode* Walk(const TRegNode& root, const std::vector<std::string>& key) {
  return Walk(const_cast<TRegNode&>(root), key, false);
}

void ApplyOp(TRegNode& root, const TRegistry::TOp& op) {
  using K = TRegistry::TOp;
  switch (op.Kind) {
    case K::CreateKey:
      Walk(root, op.Key, true);
      break;
    case K::DeleteKey: {
      if (op.Key.empty()) break;
      std::vector<std::string> parentKey(op.Key.begin(), op.Key.end() - 1);
      if (TRegNode* parent = Walk(root, parentKey, false)) {
        auto [it, found] = FindSorted(parent->Keys, op.Key.back(), NodeName);
        if (found) parent->Keys.erase(it);
      }
      break;
    }
    case K::SetValue: {
      TRegNode* node = Walk(root, op.Key, true);
      auto [it, found] = FindSorted(node->Values, op.Name, ValueName);
      if (found)
        it->second = op.Value;
      else
        node->Values.insert(it, {op.Name, op.Value});
      break;
    }
    case K::DeleteValue:
      if (TRegNode* node = Walk(root, op.Key, false)) {
        auto [it, found] = FindSorted(node->Values, op.Name, ValueName);
        if (found) node->Values.erase(it);
      }
      break;
  }
}

// ---- the text form ----

bool IsCleanText(std::string_view s) {
  // Valid UTF-8 without control characters fits between quotes on one line.
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return false;
    int extra = c < 0x80             ? 0
                : (c & 0xE0) == 0xC0 ? 1
                : (c & 0xF0) == 0xE0 ? 2
                : (c & 0xF8) == 0xF0 ? 3
                                     : -1;
    if (extra < 0 || (extra == 1 && c < 0xC2) || i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += 1 + extra;
  }
  return true;
}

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

void FormatNode(std::string& out, const TRegNode& node, const std::string& path) {
  out += "[" + path + "]\n";
  for (const auto& [name, value] : node.Values) FormatValue(out, name, value);
  out += '\n';
  for (const auto& child : node.Keys) FormatNode(out, child, path + "\\" + child.Name);
}

std::string FormatFile(const TRegNode& root) {
  std::string out = std::string(Header) + "\n\n";
  if (!root.Values.empty()) {
    out += "[" + std::string(RootName) + "]\n";
    for (const auto& [name, value] : root.Values) FormatValue(out, name, value);
    out += '\n';
  }
  for (const auto& child : root.Keys)
    FormatNode(out, child, std::string(RootName) + "\\" + child.Name);
  return out;
}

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
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(std::string(s), nullptr, 16));
}

// The data after "=": a value, or nothing for "-" (delete).
std::optional<std::optional<TRegValue>> ReadData(const std::string& d) {
  using R = std::optional<std::optional<TRegValue>>;
  if (d == "-") return R(std::optional<TRegValue>());
  if (!d.empty() && d[0] == '"') {
    std::size_t p = 0;
    auto text = ReadQuoted(d, p);
    if (!text || p != d.size()) return std::nullopt;
    return R(TRegValue::String(*text));
  }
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
  if (v.Is(TRegType::DWord) && v.Data.size() != 4) return std::nullopt;
  return R(std::move(v));
}

struct TParseResult {
  TRegNode Root;
  int FirstBadLine = 0;  // 1-based; 0 when every line was understood
};

TParseResult ParseFile(std::string_view text) {
  TParseResult r;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::pair<int, std::string>> lines;  // logical lines with their first line number
  int number = 0;
  bool continued = false;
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
    if (i == 0 && (s == Header || s == "REGEDIT4")) continue;
    if (s.empty() || s[0] == ';') continue;
    if (s[0] == '[') {
      key.reset();
      bool remove = s.size() > 1 && s[1] == '-';
      std::size_t close = s.rfind(']');
      if (close == std::string::npos || close + 1 != s.size()) {
        bad(line);
        continue;
      }
      std::string path = s.substr(remove ? 2 : 1, close - (remove ? 2 : 1));
      auto parts = SplitKey(path);
      if (parts.empty() || (!SameName(parts[0], RootName) && !SameName(parts[0], "HKCU"))) {
        bad(line);
        continue;
      }
      parts.erase(parts.begin());
      if (remove) {
        ApplyOp(r.Root, {TRegistry::TOp::DeleteKey, parts, {}, {}});
      } else {
        ApplyOp(r.Root, {TRegistry::TOp::CreateKey, parts, {}, {}});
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
    if (!rest.empty() && rest[0] == '=') data = ReadData(Trim(std::string_view(rest).substr(1)));
    if (!data || !key) {
      bad(line);
      continue;
    }
    if (*data)
      ApplyOp(r.Root, {TRegistry::TOp::SetValue, *key, name, **data});
    else
      ApplyOp(r.Root, {TRegistry::TOp::DeleteValue, *key, name, {}});
  }
  return r;
}

// ---- files ----

std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      if (n < 0) return std::nullopt;
      return data;
    }
    data.append(buf, std::size_t(n));
  }
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(std::size_t(n));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool MakeFolders(const std::string& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = FolderOf(folder);
  if (parent != folder && !MakeFolders(parent)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// An exclusive lock beside the file, held for as long as the object lives.
class TFileLock {
 public:
  explicit TFileLock(const std::string& path) {
    Fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (Fd < 0) throw ERegistryError(ErrnoText("Cannot lock", path));
    while (::flock(Fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(Fd);
        throw ERegistryError(ErrnoText("Cannot lock", path));
      }
    }
  }
  ~TFileLock() { ::close(Fd); }

 private:
  int Fd;
};

// Through the document files' writer: a temporary file beside the hive, flushed and renamed
// over it, so readers see the old or the new content, never a mix, and a crash leaves at most a
// temporary file that the next write takes away. The hive is the user's own.
void ReplaceFile(const std::string& path, std::string_view data) {
  try {
    TBinaryFile file(path, bmWrite, 0600);
    file.WriteString(data);
    file.Commit();
  } catch (const EInOutError& error) {
    throw ERegistryError("Cannot write file " + path + ": " + error.what());
  }
}

// Keeps a copy of damaged content under a name that is not in use yet (or reuses a copy of the
// same content), never overwriting anything.
std::optional<std::string> KeepAside(const std::string& path, const std::string& bytes) {
  for (int i = 1; i <= TRegistry::MaxDamagedCopies; ++i) {
    std::string name = path + ".damaged" + (i > 1 ? "-" + std::to_string(i) : "");
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno != EEXIST) return std::nullopt;
      if (ReadWholeFile(name) == bytes) return name;
      continue;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) return name;
    ::unlink(name.c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

std::string EnvOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

// ---- TRegValue ----

TRegValue TRegValue::DWord(std::uint32_t value) {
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

// ---- TRegistry ----

TRegistry::TRegistry(std::string filePath) : Path(std::move(filePath)) {
  LoadFromDisk();
}

TRegistry::~TRegistry() {
  TryFlush();
}

std::string TRegistry::ConfigFolder() {
  std::string own = EnvOr("ZABO_CONFIG_HOME");
  if (!own.empty()) return own;
  std::string xdg = EnvOr("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/zabo";
  std::string home = EnvOr("HOME");
  if (home.empty())
    if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
  return home + "/.config/zabo";
}

std::string TRegistry::DefaultFilePath() {
  return ConfigFolder() + "/registry.reg";
}

TRegistry& TRegistry::Default() {
  static TRegistry registry(DefaultFilePath());
  return registry;
}

void TRegistry::LoadFromDisk() {
  auto bytes = ReadWholeFile(Path);
  if (!bytes) {
    Root = TRegNode{};
    return;
  }
  TParseResult parsed = ParseFile(*bytes);
  Root = std::move(parsed.Root);
  if (parsed.FirstBadLine) NoteDamage(*bytes, parsed.FirstBadLine);
}

void TRegistry::NoteDamage(const std::string& bytes, int badLine) {
  if (Damaged() && NotedBytes == bytes) return;
  NotedBytes = bytes;
  auto aside = KeepAside(Path, bytes);
  if (aside) SetAsideBytes = bytes;
  char line[16];
  std::snprintf(line, sizeof line, "%d", badLine);
  DamageText = "Soubor s nastavením „" + Path + "“ je poškozený (řádek " + line +
               "). Program použije jeho čitelnou část; ";
  DamageText += aside ? "původní soubor je uložen jako „" + *aside + "“."
                      : "původní soubor nejde uložit stranou, a proto ho program nepřepíše.";
  DamageNoticeGiven = false;
}

std::optional<std::string> TRegistry::TakeDamageNotice() {
  if (DamageText.empty() || DamageNoticeGiven) return std::nullopt;
  DamageNoticeGiven = true;
  return DamageText;
}

void TRegistry::Reload() {
  LoadFromDisk();
  for (const auto& op : Ops) ApplyOp(Root, op);
}

void TRegistry::Record(TOp op) {
  ApplyOp(Root, op);
  Ops.push_back(std::move(op));
}

bool TRegistry::KeyExists(std::string_view path) const {
  return Walk(Root, SplitKey(path)) != nullptr;
}

bool TRegistry::OpenKey(std::string_view path, bool canCreate) {
  if (KeyExists(path)) return true;
  if (!canCreate) return false;
  Record({TOp::CreateKey, SplitKey(path), {}, {}});
  return true;
}

bool TRegistry::DeleteKey(std::string_view path) {
  auto key = SplitKey(path);
  if (key.empty() || !Walk(Root, key)) return false;
  Record({TOp::DeleteKey, std::move(key), {}, {}});
  return true;
}

std::vector<std::string> TRegistry::SubkeyNames(std::string_view path) const {
  std::vector<std::string> names;
  if (const TRegNode* node = Walk(Root, SplitKey(path)))
    for (const auto& k : node->Keys) names.push_back(k.Name);
  return names;
}

std::vector<std::string> TRegistry::ValueNames(std::string_view path) const {
  std::vector<std::string> names;
  if (const TRegNode* node = Walk(Root, SplitKey(path)))
    for (const auto& v : node->Values) names.push_back(v.first);
  return names;
}

std::optional<TRegValue> TRegistry::ReadValue(std::string_view path, std::string_view name) const {
  const TRegNode* node = Walk(Root, SplitKey(path));
  if (!node) return std::nullopt;
  auto [it, found] = FindSorted(node->Values, name, ValueName);
  if (!found) return std::nullopt;
  return it->second;
}

void TRegistry::WriteValue(std::string_view path, std::string_view name, TRegValue value) {
  Record({TOp::SetValue, SplitKey(path), std::string(name), std::move(value)});
}

bool TRegistry::DeleteValue(std::string_view path, std::string_view name) {
  if (!ReadValue(path, name)) return false;
  Record({TOp::DeleteValue, SplitKey(path), std::string(name), {}});
  return true;
}

bool TRegistry::CopyKey(std::string_view from, std::string_view to) {
  const TRegNode* source = Walk(Root, SplitKey(from));
  if (!source) return false;
  TRegNode snapshot = *source;  // the target may lie inside the source
  auto copy = [&](auto& self, const TRegNode& node, std::vector<std::string> key) -> void {
    Record({TOp::CreateKey, key, {}, {}});
    for (const auto& [name, value] : node.Values) Record({TOp::SetValue, key, name, value});
    for (const auto& child : node.Keys) {
      auto sub = key;
      sub.push_back(child.Name);
      self(self, child, std::move(sub));
    }
  };
  copy(copy, snapshot, SplitKey(to));
  return true;
}

void TRegistry::Flush() {
  if (Ops.empty()) return;
  if (!MakeFolders(FolderOf(Path)))
    throw ERegistryError(ErrnoText("Cannot create folder", FolderOf(Path)));
  TFileLock lock(Path + ".lock");
  TRegNode merged;
  if (auto bytes = ReadWholeFile(Path)) {
    TParseResult parsed = ParseFile(*bytes);
    if (parsed.FirstBadLine) {
      NoteDamage(*bytes, parsed.FirstBadLine);
      if (SetAsideBytes != *bytes)
        throw ERegistryError("Cannot keep the damaged file " + Path +
                             " aside; it is left as it is");
    }
    merged = std::move(parsed.Root);
  } else if (errno != ENOENT) {
    throw ERegistryError(ErrnoText("Cannot read file", Path));
  }
  for (const auto& op : Ops) ApplyOp(merged, op);
  ReplaceFile(Path, FormatFile(merged));
  Root = std::move(merged);
  Ops.clear();
}

bool TRegistry::TryFlush() noexcept {
  try {
    Flush();
    return true;
  } catch (...) {
    return false;
  }
}

void ReportRegistryDamage(TRegistry& registry, IPrompts& prompts) {
  if (auto notice = registry.TakeDamageNotice())
    prompts.MessageBox(*notice, "Zabo", TMsgIcon::Warning, TMsgButtons::Ok);
}
