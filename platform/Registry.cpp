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
  THiveText parsed = ParseHive(*bytes);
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
  for (const auto& op : Ops) ApplyRegOp(Root, op);
}

void TRegistry::Record(TOp op) {
  ApplyRegOp(Root, op);
  Ops.push_back(std::move(op));
}

bool TRegistry::KeyExists(std::string_view path) const {
  return FindRegKey(Root, SplitRegKey(path)) != nullptr;
}

bool TRegistry::OpenKey(std::string_view path, bool canCreate) {
  if (KeyExists(path)) return true;
  if (!canCreate) return false;
  Record({TOp::CreateKey, SplitRegKey(path), {}, {}});
  return true;
}

bool TRegistry::DeleteKey(std::string_view path) {
  auto key = SplitRegKey(path);
  if (key.empty() || !FindRegKey(Root, key)) return false;
  Record({TOp::DeleteKey, std::move(key), {}, {}});
  return true;
}

std::vector<std::string> TRegistry::SubkeyNames(std::string_view path) const {
  std::vector<std::string> names;
  if (const TRegNode* node = FindRegKey(Root, SplitRegKey(path)))
    for (const auto& k : node->Keys) names.push_back(k.Name);
  return names;
}

std::vector<std::string> TRegistry::ValueNames(std::string_view path) const {
  std::vector<std::string> names;
  if (const TRegNode* node = FindRegKey(Root, SplitRegKey(path)))
    for (const auto& v : node->Values) names.push_back(v.first);
  return names;
}

std::optional<TRegValue> TRegistry::ReadValue(std::string_view path, std::string_view name) const {
  const TRegNode* node = FindRegKey(Root, SplitRegKey(path));
  if (!node) return std::nullopt;
  const TRegValue* value = FindRegValue(*node, name);
  if (!value) return std::nullopt;
  return *value;
}

void TRegistry::WriteValue(std::string_view path, std::string_view name, TRegValue value) {
  Record({TOp::SetValue, SplitRegKey(path), std::string(name), std::move(value)});
}

bool TRegistry::DeleteValue(std::string_view path, std::string_view name) {
  if (!ReadValue(path, name)) return false;
  Record({TOp::DeleteValue, SplitRegKey(path), std::string(name), {}});
  return true;
}

bool TRegistry::CopyKey(std::string_view from, std::string_view to) {
  const TRegNode* source = FindRegKey(Root, SplitRegKey(from));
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
  copy(copy, snapshot, SplitRegKey(to));
  return true;
}

void TRegistry::Flush() {
  if (Ops.empty()) return;
  if (!MakeFolders(FolderOf(Path)))
    throw ERegistryError(ErrnoText("Cannot create folder", FolderOf(Path)));
  TFileLock lock(Path + ".lock");
  TRegNode merged;
  if (auto bytes = ReadWholeFile(Path)) {
    THiveText parsed = ParseHive(*bytes);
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
  for (const auto& op : Ops) ApplyRegOp(merged, op);
  ReplaceFile(Path, FormatHive(merged));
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
