#include "RecoveryStore.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

#include "core/BinaryFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SnapshotExt = ".zbd";
constexpr const char* LockExt = ".lock";

std::string ReadSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAtomically(const fs::path& path, const char* bytes, std::size_t size) {
  TBinaryFile file(path.string(), bmWrite);
  file.WriteString(std::string_view(bytes, size));
  file.Commit();
}

// A file name may hold any byte but "/" and NUL: line breaks and backslashes are escaped so
// that each value stays on its line.
std::string Escape(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string Unescape(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      out += value[i + 1] == 'n' ? '\n' : value[i + 1];
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

bool HasExtension(const fs::path& path, const char* ext) {
  return path.extension() == ext;
}

constexpr const char* GenerationKey = "generation=";

// "<id>.zbd" (generation 0, an earlier version's) or "<id>.<digits>.zbd": its generation.
std::optional<std::uint64_t> GenerationOf(std::string_view name, std::string_view id) {
  if (!name.starts_with(id) || !name.ends_with(SnapshotExt)) return std::nullopt;
  name.remove_prefix(id.size());
  name.remove_suffix(std::strlen(SnapshotExt));
  if (name.empty()) return 0;
  if (name.size() < 2 || name[0] != '.' || name.size() > 21 ||
      name.find_first_not_of("0123456789", 1) != std::string_view::npos)
    return std::nullopt;
  return std::strtoull(std::string(name.substr(1)).c_str(), nullptr, 10);
}

}  // namespace

TRecoveryStore::TRecoveryStore(fs::path folder) : FFolder(std::move(folder)) {}

fs::path TRecoveryStore::DefaultFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  fs::path base;
  if (state && fs::path(state).is_absolute()) {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : ".") / ".local" / "state";
  }
  return base / "zabo" / "recovery";
}

fs::path TRecoveryStore::SnapshotPath(const std::string& id) const {
  return GenerationPath(id, Generation(id).value_or(0));
}

fs::path TRecoveryStore::GenerationPath(const std::string& id, std::uint64_t generation) const {
  if (generation == 0) return FFolder / (id + SnapshotExt);
  return FFolder / (id + "." + std::to_string(generation) + SnapshotExt);
}

std::optional<std::uint64_t> TRecoveryStore::Generation(const std::string& id) const {
  std::ifstream in(LockPath(id), std::ios::binary);
  if (!in) return std::nullopt;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with(GenerationKey)) continue;
    const std::string digits = line.substr(std::strlen(GenerationKey));
    if (digits.empty() || digits.size() > 20 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
      return 0;
    return std::strtoull(digits.c_str(), nullptr, 10);
  }
  return 0;
}

fs::path TRecoveryStore::LockPath(const std::string& id) const {
  return FFolder / (id + LockExt);
}

std::string TRecoveryStore::NewId() {
  std::random_device seed;
  std::ostringstream id;
  id << ::getpid() << '-' << std::hex << seed();
  return id.str();
}

std::string TRecoveryStore::EncodeInfo(const TSnapshotInfo& info) {
  std::ostringstream out;
  out << "pid=" << info.Owner.Pid << "\n"
      << "start=" << Escape(info.Owner.StartTime) << "\n"
      << "boot=" << Escape(info.Owner.BootId) << "\n"
      << "file=" << Escape(info.FileName) << "\n";
  if (info.Stamp && info.Stamp->Path == info.FileName)
    out << "stamp=" << info.Stamp->Time << " " << info.Stamp->Size << "\n";
  return out.str();
}

bool TRecoveryStore::DecodeInfo(const std::string& text, TSnapshotInfo& info) {
  info = {};
  bool pid = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = Unescape(line.substr(eq + 1));
    if (key == "pid") {
      char* end = nullptr;
      info.Owner.Pid = std::strtoll(value.c_str(), &end, 10);
      pid = !value.empty() && *end == '\0' && info.Owner.Pid > 0;
    } else if (key == "start") {
      info.Owner.StartTime = value;
    } else if (key == "boot") {
      info.Owner.BootId = value;
    } else if (key == "file") {
      info.FileName = value;
    } else if (key == "stamp") {
      TDiskStamp stamp;
      std::istringstream fields(value);
      if (fields >> stamp.Time >> stamp.Size && fields.peek() == std::char_traits<char>::eof())
        info.Stamp = stamp;
    }
  }
  // A stamp belongs to the file named; an unreadable one is as good as none.
  if (info.Stamp) info.Stamp->Path = info.FileName;
  return pid;
}

void TRecoveryStore::EnsureFolder() const {
  std::error_code error;
  fs::create_directories(FFolder, error);
  // The snapshots hold the user's notes: for the user's eyes only.
  fs::permissions(FFolder, fs::perms::owner_all, error);
}

void TRecoveryStore::WriteLock(const std::string& id, const TSnapshotInfo& info,
                               std::uint64_t generation) const {
  const std::string lock = EncodeInfo(info) + GenerationKey + std::to_string(generation) + "\n";
  WriteAtomically(LockPath(id), lock.data(), lock.size());
}

void TRecoveryStore::Write(const std::string& id, const char* bytes, std::size_t size,
                           const TSnapshotInfo& info, const TSnapshotSeal& seal) const {
  EnsureFolder();
  const std::optional<std::uint64_t> current = Generation(id);
  const std::uint64_t next = current.value_or(0) + 1;
  // Without a lock there is no pair to keep, and a snapshot without its lock would be nobody's:
  // the lock comes first.
  if (!current) WriteLock(id, info, next);
  if (seal.Key) {
    std::unique_ptr<ISealedWriter> sealed = seal.Lock->Seal(GenerationPath(id, next).string(), *seal.Key);
    sealed->Write(std::string_view(bytes, size));
    sealed->Commit();
  } else {
    WriteAtomically(GenerationPath(id, next), bytes, size);
  }
  if (current) WriteLock(id, info, next);
  RemoveGenerations(id, next);
}

void TRecoveryStore::Remove(const std::string& id) const noexcept {
  RemoveGenerations(id, std::nullopt);
  std::error_code error;
  fs::remove(LockPath(id), error);
  RemoveTemporaries(id);
}

void TRecoveryStore::RemoveGenerations(const std::string& id, std::optional<std::uint64_t> keep,
                                       bool newerAside) const noexcept {
  std::vector<std::pair<fs::path, std::uint64_t>> found;
  std::error_code error;
  for (fs::directory_iterator it(FFolder, error), end; !error && it != end; it.increment(error))
    if (auto generation = GenerationOf(it->path().filename().string(), id))
      if (generation != keep) found.emplace_back(it->path(), *generation);
  for (const auto& [path, generation] : found) {
    if (newerAside && keep && generation > *keep) {
      MoveIntoAside(path, id);
    } else {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  }
}

// What an atomic write left behind when its process died in the middle of it.
void TRecoveryStore::RemoveTemporaries(const std::string& id) const noexcept {
  std::error_code error;
  const std::string prefix = "." + id + ".";
  for (fs::directory_iterator it(FFolder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".tmp")) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

std::vector<TOrphan> TRecoveryStore::Orphans() const {
  std::vector<TOrphan> orphans;
  std::vector<std::string> gone;
  std::vector<fs::path> temporaries;  // any writer's, whichever file it was writing
  std::error_code error;
  for (fs::directory_iterator it(FFolder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (name.starts_with(".") && name.ends_with(".tmp")) temporaries.push_back(path);
    if (!HasExtension(path, LockExt) || !it->is_regular_file()) continue;
    TOrphan orphan;
    orphan.Id = path.stem().string();
    if (!DecodeInfo(ReadSmallFile(path), orphan.Info) || IsRunning(orphan.Info.Owner)) continue;
    std::error_code missing;
    orphan.Written = fs::last_write_time(SnapshotPath(orphan.Id), missing);
    if (missing)
      gone.push_back(orphan.Id);
    else
      orphans.push_back(std::move(orphan));
  }
  // Cleared once the listing is done, so the folder does not change under it.
  for (const fs::path& path : temporaries) RemoveAbandonedTemporary(path.string());
  for (const std::string& id : gone) Remove(id);
  for (const TOrphan& orphan : orphans) RemoveGenerations(orphan.Id, Generation(orphan.Id), true);
  std::sort(orphans.begin(), orphans.end(),
            [](const TOrphan& a, const TOrphan& b) { return a.Written > b.Written; });
  return orphans;
}

bool TRecoveryStore::Adopt(const TOrphan& orphan, const std::string& id,
                           const TSnapshotInfo& info) const {
  EnsureFolder();
  const fs::path from = SnapshotPath(orphan.Id);
  const std::uint64_t generation = Generation(id).value_or(0) + 1;
  // The lock first: a crash before the snapshot is taken leaves a lock without a snapshot,
  // cleared away, and the orphan where it was.
  WriteLock(id, info, generation);
  std::error_code error;
  fs::rename(from, GenerationPath(id, generation), error);
  if (error) {
    fs::remove(LockPath(id), error);
    return false;
  }
  RemoveGenerations(id, generation);
  fs::remove(LockPath(orphan.Id), error);
  RemoveGenerations(orphan.Id, std::nullopt);
  RemoveTemporaries(orphan.Id);
  return true;
}

std::string TRecoveryStore::MoveIntoAside(const fs::path& path, const std::string& id) const noexcept {
  std::error_code error;
  fs::create_directories(AsideFolder(), error);
  for (int n = 1; n < 1000; ++n) {
    const std::string stem = n == 1 ? id : id + "-" + std::to_string(n);
    const fs::path target = AsideFolder() / (stem + SnapshotExt);
    if (fs::exists(target, error) || fs::exists(AsideFolder() / (stem + LockExt), error))
      continue;
    fs::rename(path, target, error);
    return error ? std::string() : stem;
  }
  return std::string();
}

void TRecoveryStore::MoveAside(const std::string& id) const noexcept {
  const std::string stem = MoveIntoAside(SnapshotPath(id), id);
  std::error_code error;
  if (!stem.empty()) fs::rename(LockPath(id), AsideFolder() / (stem + LockExt), error);
  fs::remove(LockPath(id), error);
  RemoveGenerations(id, std::nullopt);
  RemoveTemporaries(id);
  TrimAside();
}

void TRecoveryStore::TrimAside() const noexcept {
  struct TEntry {
    fs::path Path;
    fs::file_time_type Written;
  };
  std::vector<TEntry> snapshots;
  std::error_code error;
  for (fs::directory_iterator it(AsideFolder(), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code unreadable;
    auto written = it->last_write_time(unreadable);
    if (HasExtension(it->path(), SnapshotExt) && !unreadable)
      snapshots.push_back({it->path(), written});
  }
  if (snapshots.size() <= KeptAside) return;
  std::sort(snapshots.begin(), snapshots.end(),
            [](const TEntry& a, const TEntry& b) { return a.Written > b.Written; });
  for (std::size_t i = KeptAside; i < snapshots.size(); ++i) {
    fs::path lock = snapshots[i].Path;
    lock.replace_extension(LockExt);
    fs::remove(snapshots[i].Path, error);
    fs::remove(lock, error);
  }
}
